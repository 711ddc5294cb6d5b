/*
 * Loads a whole subtitle file into memory as packets plus a decoder, so that the pipeline can take
 * it as one more track. The extension alone picks the libav demuxer, and checks on the name, the
 * file type and the size come before libav opens anything. The packets are collected before the
 * decoder is made, because their bytes decide which text encoding it is given. Refusals leave as
 * an hresult_error with a translated message that holds the file's name without its folder.
 */
#include "components/quillmark/subtitles/subtitle_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/foundation/text.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translatable;
using platform::foundation::translated_with;

// Larger files are no subtitles: an hour of SubRip is about 100 KiB.
constexpr std::uintmax_t largest_file = 8 * 1024 * 1024;

struct subtitle_kind {
    char const* extension;
    char const* demuxer;
};
// The lowercased extension is compared whole, so entries are written in lower case and with their
// dot.
constexpr subtitle_kind kinds[] = {
    {".srt", "srt"}, {".ass", "ass"}, {".ssa", "ass"}, {".vtt", "webvtt"}, {".sub", "microdvd"}};

char const* demuxer_for(std::filesystem::path const& file) {
    std::string extension = platform::foundation::ascii_lowercase(file.extension().string());
    for (auto const& kind : kinds)
        if (extension == kind.extension) return kind.demuxer;
    return nullptr;
}

// Tells UTF-8 from a single-byte code page by the shape of its sequences. An e-acute in CP1252 is
// 0xE9, which reads as a lead with two bytes to follow, so an ordinary letter or the end of the
// data after it gives false. Empty data is valid.
bool valid_utf8(std::uint8_t const* bytes, int size) {
    for (int i = 0; i < size;) {
        std::uint8_t lead = bytes[i];
        int follow = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (follow < 0 || i + follow >= size) return false;
        for (int k = 1; k <= follow; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

struct format_close {
    void operator()(AVFormatContext* format) const noexcept { avformat_close_input(&format); }
};

[[noreturn]] void refuse(char const* why, std::filesystem::path const& file) {
    throw hresult_error{E_INVALIDARG, hstring::from_utf8(translated_with(why, {file.filename().string()}))};
}

}  // namespace

bool is_subtitle_file(std::filesystem::path const& file) { return demuxer_for(file) != nullptr; }

decoding_pipeline::external_track read_subtitle_file(std::filesystem::path const& file,
                                                     track_decoder::options how) {
    char const* demuxer = demuxer_for(file);
    if (!demuxer)
        refuse(translatable("\u201C%s\u201D is not a subtitle file the player reads (.srt, .ass, .ssa, .vtt, .sub)."),
               file);
    std::error_code error;
    // With an error_code these queries do not throw; one that fails here counts as no file.
    if (!std::filesystem::is_regular_file(file, error))
        refuse(translatable("There is no subtitle file \u201C%s\u201D."), file);
    auto size = std::filesystem::file_size(file, error);
    if (error) refuse(translatable("The subtitle file \u201C%s\u201D cannot be read."), file);
    if (size == 0) refuse(translatable("The subtitle file \u201C%s\u201D is empty."), file);
    if (size > largest_file) refuse(translatable("\u201C%s\u201D is too large to be a subtitle file."), file);

    AVInputFormat const* input = av_find_input_format(demuxer);
    if (!input) refuse(translatable("The subtitle file \u201C%s\u201D is of a kind this libav does not read."), file);
    AVDictionary* settings = nullptr;
    // Only the file itself: a subtitle file opens nothing else.
    av_dict_set(&settings, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // Named as a file whatever its name holds: a colon in it must not read as a protocol.
    std::string address = "file:" + std::filesystem::absolute(file).string();
    int result = avformat_open_input(&opened, address.c_str(), input, &settings);
    // libav leaves the options it did not use in the dictionary, so it is freed whether or not the
    // open succeeded.
    av_dict_free(&settings);
    if (result < 0) refuse(translatable("The subtitle file \u201C%s\u201D cannot be read."), file);
    // From here on the context closes itself, also when a refusal below throws.
    std::shared_ptr<AVFormatContext> format{opened, format_close{}};
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->nb_streams < 1 ||
        format->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        refuse(translatable("\u201C%s\u201D holds no subtitles the player can read."), file);
    AVStream* stream = format->streams[0];

    decoding_pipeline::external_track track;
    bool utf8 = true;
    packet_ptr packet = make_packet();
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == 0) {
            // One packet that is not UTF-8 settles it for the whole file, since the decoder takes
            // a single encoding.
            utf8 = utf8 && valid_utf8(packet->data, packet->size);
            packet_ptr kept = make_packet();
            // Hands the data over without a copy and leaves `packet` blank for the next read.
            av_packet_move_ref(kept.get(), packet.get());
            track.packets.push_back(std::move(kept));
        }
        av_packet_unref(packet.get());
    }
    if (track.packets.empty())
        refuse(translatable("\u201C%s\u201D holds no subtitles the player can read."), file);
    // Subtitle files from before UTF-8 are mostly in the Western Windows code page.
    if (!utf8) how.text_encoding = "CP1252";
    try {
        track.decoder = std::make_unique<track_decoder>(format.get(), stream, SampleKind::Subtitle, how, 0);
    } catch (hresult_error const&) {
        refuse(translatable("\u201C%s\u201D holds no subtitles the player can read."), file);
    }
    // The decoder was built on this context and its stream, so the track takes the context along.
    track.owner = std::move(format);
    return track;
}

}  // namespace quillmark
