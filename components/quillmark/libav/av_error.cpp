#include "components/quillmark/libav/av_error.h"

#include <new>

#include <cerrno>

#include "components/quillmark/libav/libav.h"

namespace quillmark {

namespace {

// Codes of the platform's families for network and media failures.
constexpr hresult E_CONNECTION_REFUSED = static_cast<hresult>(0x800704C9);  // ERROR_CONNECTION_REFUSED
constexpr hresult E_HOST_UNREACHABLE = static_cast<hresult>(0x800704D0);    // ERROR_HOST_UNREACHABLE
constexpr hresult E_TIMEOUT = static_cast<hresult>(0x800705B4);             // ERROR_TIMEOUT
constexpr hresult E_CONNECTION_ABORTED = static_cast<hresult>(0x800704D4);  // ERROR_CONNECTION_ABORTED
constexpr hresult E_HTTP_REDIRECT = static_cast<hresult>(0x8019012E);
constexpr hresult E_HTTP_BAD_REQUEST = static_cast<hresult>(0x80190190);
constexpr hresult E_HTTP_UNAUTHORIZED = static_cast<hresult>(0x80190191);
constexpr hresult E_HTTP_FORBIDDEN = static_cast<hresult>(0x80190193);
constexpr hresult E_HTTP_NOT_FOUND = static_cast<hresult>(0x80190194);
constexpr hresult E_HTTP_SERVER_ERROR = static_cast<hresult>(0x801901F4);
constexpr hresult E_UNSUPPORTED_MEDIA = static_cast<hresult>(0xC00D36C4);  // MF_E_UNSUPPORTED_BYTESTREAM_TYPE
constexpr hresult E_CODEC_NOT_FOUND = static_cast<hresult>(0xC00D5212);    // MF_E_TOPO_CODEC_NOT_FOUND
constexpr hresult E_MEDIA_DAMAGED = static_cast<hresult>(0xC00D36B4);      // MF_E_INVALID_FORMAT

struct meaning {
    hresult code;
    std::string sentence;
};

meaning meaning_of(int av_code, failure_stage stage, failure_facts const& facts) {
    // The sentences name what they are about when it is known: the server, or the file.
    std::string const server = facts.subject.empty() || !facts.subject_is_server ? "" : " " + facts.subject;
    std::string const file =
        facts.subject.empty() || facts.subject_is_server ? "" : "\u201C" + facts.subject + "\u201D";
    auto the_server = [&](char const* rest) { return "The server" + server + rest; };
    meaning const timed_out{E_TIMEOUT, the_server(" did not answer in time.")};
    // What the media refers to and was not opened explains what fails after it, whatever libav made of it.
    if (facts.refused == refusal::picked_file)
        return {E_ACCESSDENIED, "This file refers to other files or addresses, which the player does not open for it."};
    if (facts.refused == refusal::network_playlist)
        return {E_ACCESSDENIED, "The player will not open local files for a playlist from the network."};
    if (facts.deadline_fired && facts.trickled)
        return {E_TIMEOUT, the_server(" sends the media too slowly to play it.")};
    if (facts.deadline_fired) return timed_out;
    if (facts.pieces_missing && stage == failure_stage::opening &&
        (av_code == AVERROR_INVALIDDATA || av_code == AVERROR_EOF || av_code == AVERROR_STREAM_NOT_FOUND))
        return {E_FAIL, "The parts of this media that its playlist names could not be loaded."};
    if (facts.redirect_loop && av_code == AVERROR(EIO))
        return {E_HTTP_REDIRECT, the_server(" keeps redirecting the request to another address.")};
    switch (av_code) {
        case AVERROR(ENOENT):
            return {E_FILE_NOT_FOUND,
                    file.empty() ? "The file could not be found." : "The file " + file + " could not be found."};
        case AVERROR(EACCES):
        case AVERROR(EPERM):
            return {E_ACCESSDENIED, "The player is not allowed to read " + (file.empty() ? "this media" : file) + "."};
        case AVERROR(EISDIR):
            return {E_INVALIDARG, (file.empty() ? std::string{"This"} : file) + " is a folder, not a media file."};
        case AVERROR(ENOMEM): return {E_OUTOFMEMORY, "There is not enough memory to play this media."};
        case AVERROR(ECONNREFUSED): return {E_CONNECTION_REFUSED, the_server(" refused the connection.")};
        case AVERROR(EHOSTUNREACH):
        case AVERROR(ENETUNREACH): return {E_HOST_UNREACHABLE, the_server(" could not be reached.")};
        case AVERROR(ETIMEDOUT): return timed_out;
        case AVERROR_HTTP_BAD_REQUEST: return {E_HTTP_BAD_REQUEST, the_server(" did not accept the request (400).")};
        case AVERROR_HTTP_UNAUTHORIZED: return {E_HTTP_UNAUTHORIZED, the_server(" asks for a sign-in (401).")};
        case AVERROR_HTTP_FORBIDDEN: return {E_HTTP_FORBIDDEN, the_server(" denied access (403).")};
        case AVERROR_HTTP_NOT_FOUND: return {E_HTTP_NOT_FOUND, the_server(" has nothing at this address (404).")};
        case AVERROR_HTTP_OTHER_4XX: return {E_HTTP_BAD_REQUEST, the_server(" did not accept the request.")};
        case AVERROR_HTTP_SERVER_ERROR: return {E_HTTP_SERVER_ERROR, the_server(" failed to answer the request.")};
        case AVERROR_PROTOCOL_NOT_FOUND: return {E_INVALIDARG, "The player cannot open addresses of this kind."};
        case AVERROR_DECODER_NOT_FOUND: return {E_CODEC_NOT_FOUND, "The player has no decoder for this media."};
        default: break;
    }
    if (facts.network && (av_code == AVERROR(EIO) || av_code == AVERROR(ECONNRESET) || av_code == AVERROR(EPIPE))) {
        if (stage == failure_stage::opening)
            return {E_CONNECTION_ABORTED, "The connection to the server" + server + " failed."};
        return {E_CONNECTION_ABORTED, "The connection was lost before the end of the media."};
    }
    switch (stage) {
        case failure_stage::opening:
            if (av_code == AVERROR_INVALIDDATA || av_code == AVERROR_EOF || av_code == AVERROR_STREAM_NOT_FOUND ||
                av_code == AVERROR_DEMUXER_NOT_FOUND)
                return {E_UNSUPPORTED_MEDIA, file.empty() ? "This is not a media file the player can read."
                                                          : file + " is not a media file the player can read."};
            return {E_FAIL, "The media could not be opened."};
        case failure_stage::playing:
            if (av_code == AVERROR_INVALIDDATA)
                return {E_MEDIA_DAMAGED, "The media is damaged and could not be played to the end."};
            return {E_FAIL, "The media could not be played to the end."};
        case failure_stage::decoding: return {E_MEDIA_DAMAGED, "The media could not be decoded."};
    }
    return {E_FAIL, "The media could not be opened."};
}

hresult_error with_detail(meaning const& what, int av_code) {
    return hresult_error{what.code, hstring::from_utf8(what.sentence + " (" + av_text(av_code) + ")")};
}

}  // namespace

std::string av_text(int av_code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(av_code, text, sizeof text) < 0) return "libav error " + std::to_string(av_code);
    return text;
}

hresult_error av_failure(int av_code, failure_stage stage, failure_facts facts) {
    return with_detail(meaning_of(av_code, stage, facts), av_code);
}

hresult_error connection_lost(int av_code) {
    return with_detail({E_CONNECTION_ABORTED, "The connection was lost before the end of the media."}, av_code);
}

hresult_error failure_in_flight() {
    try {
        throw;
    } catch (hresult_error const& error) {
        return error;
    } catch (std::bad_alloc const&) {
        return hresult_error{E_OUTOFMEMORY, u"There is not enough memory to play this media."};
    } catch (std::exception const& error) {
        return hresult_error{E_FAIL,
                             hstring::from_utf8(std::string{"The media could not be played. ("} + error.what() + ")")};
    }
}

}  // namespace quillmark
