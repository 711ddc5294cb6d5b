/*
 * Turns libav's negative codes into platform errors with a sentence a person can read. av_failure
 * passes the code, the stage and the known facts to meaning_of, which picks a platform code and a
 * sentence; with_detail then appends libav's own text from av_text. connection_lost skips the
 * choice because its caller already knows the answer, and failure_in_flight does the same job for
 * C++ exceptions. Nothing here keeps state between calls.
 */
#include "components/quillmark/libav/av_error.h"

#include <new>

#include <cerrno>

#include "components/quillmark/libav/libav.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translatable;
using platform::foundation::translated;
using platform::foundation::translated_with;

// Codes of the platform's families for network and media failures.
constexpr hresult E_CONNECTION_REFUSED = static_cast<hresult>(0x800704C9);  // ERROR_CONNECTION_REFUSED
constexpr hresult E_HOST_UNREACHABLE = static_cast<hresult>(0x800704D0);    // ERROR_HOST_UNREACHABLE
constexpr hresult E_TIMEOUT = static_cast<hresult>(0x800705B4);             // ERROR_TIMEOUT
constexpr hresult E_CONNECTION_ABORTED = static_cast<hresult>(0x800704D4);  // ERROR_CONNECTION_ABORTED
// The HTTP codes are 0x80190000 plus the status: 0x12E is 302, 0x190 is 400, 0x1F4 is 500.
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

// Checks run from the most specific cause to the least, and the first match wins: refusals, the
// deadline, missing pieces, redirects, then the code itself, then a broken connection, then a
// general sentence for the stage. Moving a check changes which cause the person is told.
meaning meaning_of(int av_code, failure_stage stage, failure_facts const& facts) {
    // The sentences name what they are about when it is known: the server, or the file. Each comes in
    // two, one naming it and one not, so that every language can build its own.
    std::string const server = facts.subject_is_server ? facts.subject : "";
    // At most one of server and file is non-empty, so a server's name never lands in a sentence
    // about a file; without a subject both are empty and the unnamed sentences are used.
    std::string const file = facts.subject_is_server ? "" : facts.subject;
    // Both variants arrive as untranslated keys marked by translatable; only the chosen one is
    // looked up, and the name goes in for its %s.
    auto about_server = [&](char const* unnamed, char const* named) {
        return server.empty() ? std::string{translated(unnamed)} : translated_with(named, {server});
    };
    auto about_file = [&](char const* unnamed, char const* named) {
        return file.empty() ? std::string{translated(unnamed)} : translated_with(named, {file});
    };
    // Built ahead because two paths return it: a deadline that fired and ETIMEDOUT from the
    // system.
    meaning const timed_out{E_TIMEOUT, about_server(translatable("The server did not answer in time."),
                                                    translatable("The server %s did not answer in time."))};
    // What the media refers to and was not opened explains what fails after it, whatever libav made of it.
    if (facts.refused == refusal::picked_file)
        return {E_ACCESSDENIED,
                translated("This file refers to other files or addresses, which the player does not open for it.")};
    if (facts.refused == refusal::network_playlist)
        return {E_ACCESSDENIED, translated("The player will not open local files for a playlist from the network.")};
    // Has to precede the plain deadline check, which would otherwise claim the server did not
    // answer although bytes were arriving.
    if (facts.deadline_fired && facts.trickled)
        return {E_TIMEOUT, about_server(translatable("The server sends the media too slowly to play it."),
                                        translatable("The server %s sends the media too slowly to play it."))};
    // The code is ignored here: an operation cut off by the deadline can surface as AVERROR_EXIT
    // or as invalid data from a partial read.
    if (facts.deadline_fired) return timed_out;
    // Missing pieces count only when the code says nothing usable was found; a 403, say, keeps its
    // own sentence below.
    if (facts.pieces_missing && stage == failure_stage::opening &&
        (av_code == AVERROR_INVALIDDATA || av_code == AVERROR_EOF || av_code == AVERROR_STREAM_NOT_FOUND))
        return {E_FAIL, translated("The parts of this media that its playlist names could not be loaded.")};
    // Must stay ahead of the network check below, which would report the same EIO as a failed
    // connection.
    if (facts.redirect_loop && av_code == AVERROR(EIO))
        return {E_HTTP_REDIRECT,
                about_server(translatable("The server keeps redirecting the request to another address."),
                             translatable("The server %s keeps redirecting the request to another address."))};
    switch (av_code) {
        case AVERROR(ENOENT):
            return {E_FILE_NOT_FOUND, about_file(translatable("The file could not be found."),
                                                 translatable("The file \u201C%s\u201D could not be found."))};
        case AVERROR(EACCES):
        case AVERROR(EPERM):
            return {E_ACCESSDENIED, about_file(translatable("The player is not allowed to read this media."),
                                               translatable("The player is not allowed to read \u201C%s\u201D."))};
        case AVERROR(EISDIR):
            return {E_INVALIDARG, about_file(translatable("This is a folder, not a media file."),
                                             translatable("\u201C%s\u201D is a folder, not a media file."))};
        case AVERROR(ENOMEM): return {E_OUTOFMEMORY, translated("There is not enough memory to play this media.")};
        case AVERROR(ECONNREFUSED):
            return {E_CONNECTION_REFUSED, about_server(translatable("The server refused the connection."),
                                                       translatable("The server %s refused the connection."))};
        case AVERROR(EHOSTUNREACH):
        case AVERROR(ENETUNREACH):
            return {E_HOST_UNREACHABLE, about_server(translatable("The server could not be reached."),
                                                     translatable("The server %s could not be reached."))};
        case AVERROR(ETIMEDOUT): return timed_out;
        case AVERROR_HTTP_BAD_REQUEST:
            return {E_HTTP_BAD_REQUEST, about_server(translatable("The server did not accept the request (400)."),
                                                     translatable("The server %s did not accept the request (400)."))};
        case AVERROR_HTTP_UNAUTHORIZED:
            return {E_HTTP_UNAUTHORIZED, about_server(translatable("The server asks for a sign-in (401)."),
                                                      translatable("The server %s asks for a sign-in (401)."))};
        case AVERROR_HTTP_FORBIDDEN:
            return {E_HTTP_FORBIDDEN, about_server(translatable("The server denied access (403)."),
                                                   translatable("The server %s denied access (403)."))};
        case AVERROR_HTTP_NOT_FOUND:
            return {E_HTTP_NOT_FOUND, about_server(translatable("The server has nothing at this address (404)."),
                                                   translatable("The server %s has nothing at this address (404)."))};
        // The exact status is unknown for this code, so the sentence carries no number; the
        // platform code is the one for 400.
        case AVERROR_HTTP_OTHER_4XX:
            return {E_HTTP_BAD_REQUEST, about_server(translatable("The server did not accept the request."),
                                                     translatable("The server %s did not accept the request."))};
        case AVERROR_HTTP_SERVER_ERROR:
            return {E_HTTP_SERVER_ERROR, about_server(translatable("The server failed to answer the request."),
                                                      translatable("The server %s failed to answer the request."))};
        case AVERROR_PROTOCOL_NOT_FOUND:
            return {E_INVALIDARG, translated("The player cannot open addresses of this kind.")};
        case AVERROR_DECODER_NOT_FOUND:
            return {E_CODEC_NOT_FOUND, translated("The player has no decoder for this media.")};
        default: break;
    }
    // For a local file these codes fall through to the stage's sentence: EIO while opening a disk
    // file gives "The media could not be opened."
    if (facts.network && (av_code == AVERROR(EIO) || av_code == AVERROR(ECONNRESET) || av_code == AVERROR(EPIPE))) {
        if (stage == failure_stage::opening)
            return {E_CONNECTION_ABORTED, about_server(translatable("The connection to the server failed."),
                                                       translatable("The connection to the server %s failed."))};
        return {E_CONNECTION_ABORTED, translated("The connection was lost before the end of the media.")};
    }
    switch (stage) {
        case failure_stage::opening:
            // These codes point at the content rather than at access to it, so the sentence can
            // blame the file. For a server's media, file is empty and the unnamed sentence is
            // used.
            if (av_code == AVERROR_INVALIDDATA || av_code == AVERROR_EOF || av_code == AVERROR_STREAM_NOT_FOUND ||
                av_code == AVERROR_DEMUXER_NOT_FOUND)
                return {E_UNSUPPORTED_MEDIA,
                        about_file(translatable("This is not a media file the player can read."),
                                   translatable("\u201C%s\u201D is not a media file the player can read."))};
            return {E_FAIL, translated("The media could not be opened.")};
        case failure_stage::playing:
            // Opening succeeded, so the format is known and invalid data now means damage, not an
            // unsupported type.
            if (av_code == AVERROR_INVALIDDATA)
                return {E_MEDIA_DAMAGED, translated("The media is damaged and could not be played to the end.")};
            return {E_FAIL, translated("The media could not be played to the end.")};
        case failure_stage::decoding: return {E_MEDIA_DAMAGED, translated("The media could not be decoded.")};
    }
    // Reached only when stage holds a value outside the enum; each enumerator returns above.
    return {E_FAIL, translated("The media could not be opened.")};
}

// For ENOENT on "a.mp4" the untranslated result reads: The file “a.mp4” could not be found. (No
// such file or directory). The frame around the two parts goes through translated_with as well.
hresult_error with_detail(meaning const& what, int av_code) {
    return hresult_error{what.code, hstring::from_utf8(translated_with("%s (%s)", {what.sentence, av_text(av_code)}))};
}

// libav's own texts for its codes, listed for the catalogues; an errno's text is the C library's,
// which comes in the user's language already.
[[maybe_unused]] constexpr char const* libav_texts[] = {
    translatable("Bitstream filter not found"),
    translatable("Internal bug, should not have happened"),
    translatable("Buffer too small"),
    translatable("Decoder not found"),
    translatable("Demuxer not found"),
    translatable("Encoder not found"),
    translatable("End of file"),
    translatable("Immediate exit requested"),
    translatable("Generic error in an external library"),
    translatable("Filter not found"),
    translatable("Invalid data found when processing input"),
    translatable("Muxer not found"),
    translatable("Option not found"),
    translatable("Not yet implemented in FFmpeg, patches welcome"),
    translatable("Protocol not found"),
    translatable("Stream not found"),
    translatable("Unknown error occurred"),
    translatable("Experimental feature"),
    translatable("Input changed"),
    translatable("Output changed"),
    translatable("Server returned 400 Bad Request"),
    translatable("Server returned 401 Unauthorized (authorization failed)"),
    translatable("Server returned 403 Forbidden (access denied)"),
    translatable("Server returned 404 Not Found"),
    translatable("Server returned 4XX Client Error, but not one of 40{0,1,3,4}"),
    translatable("Server returned 5XX Server Error reply"),
};

}  // namespace

std::string av_text(int av_code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror returns a negative value for a code it has no text for; the number is shown
    // instead, as in "libav error -1234".
    if (av_strerror(av_code, text, sizeof text) < 0)
        return translated_with("libav error %s", {std::to_string(av_code)});
    // The lookup key is libav's English text at run time, so an entry in libav_texts must match it
    // letter for letter.
    return translated(text);
}

hresult_error av_failure(int av_code, failure_stage stage, failure_facts facts) {
    return with_detail(meaning_of(av_code, stage, facts), av_code);
}

// meaning_of would read AVERROR_EOF while playing as a plain E_FAIL, so the meaning is given
// outright; the code serves only for the detail in parentheses.
hresult_error connection_lost(int av_code) {
    return with_detail({E_CONNECTION_ABORTED, translated("The connection was lost before the end of the media.")},
                       av_code);
}

// Must be called from within a catch block: the bare throw raises the current exception again so
// that the handlers can sort it by type, and with none in flight it ends the program.
hresult_error failure_in_flight() {
    try {
        throw;
    } catch (hresult_error const& error) {
        return error;
    } catch (std::bad_alloc const&) {
        // Comes before std::exception, its base class, which would otherwise catch it and give
        // E_FAIL.
        return hresult_error{E_OUTOFMEMORY,
                             hstring::from_utf8(translated("There is not enough memory to play this media."))};
    } catch (std::exception const& error) {
        return hresult_error{
            E_FAIL, hstring::from_utf8(translated_with("The media could not be played. (%s)", {error.what()}))};
    }
}

}  // namespace quillmark
