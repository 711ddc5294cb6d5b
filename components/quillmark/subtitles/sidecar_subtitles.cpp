#include "components/quillmark/subtitles/sidecar_subtitles.h"

#include <optional>
#include <string>
#include <system_error>

namespace quillmark {

namespace {

// Larger files are no subtitles: an hour of SubRip is about 100 KiB.
constexpr std::uintmax_t largest_file = 8 * 1024 * 1024;

struct sidecar_kind {
    char const* extension;
    char const* demuxer;
};
constexpr sidecar_kind kinds[] = {{".srt", "srt"}, {".ass", "ass"}, {".ssa", "ass"}, {".vtt", "webvtt"}};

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

// The file's track, or none when it is not one.
std::optional<decoding_pipeline::external_track> read_sidecar(std::filesystem::path const& file, char const* demuxer,
                                                              track_decoder::options how) {
    AVInputFormat const* input = av_find_input_format(demuxer);
    if (!input) return std::nullopt;
    AVDictionary* settings = nullptr;
    // Only the file itself: a subtitle file opens nothing else.
    av_dict_set(&settings, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // Named as a file whatever its name holds: a colon in it must not read as a protocol.
    std::string address = "file:" + std::filesystem::absolute(file).string();
    int result = avformat_open_input(&opened, address.c_str(), input, &settings);
    av_dict_free(&settings);
    if (result < 0) return std::nullopt;
    std::shared_ptr<AVFormatContext> format{opened, format_close{}};
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->nb_streams < 1) return std::nullopt;
    AVStream* stream = format->streams[0];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) return std::nullopt;

    decoding_pipeline::external_track track;
    bool utf8 = true;
    packet_ptr packet = make_packet();
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == 0) {
            utf8 = utf8 && valid_utf8(packet->data, packet->size);
            packet_ptr kept = make_packet();
            av_packet_move_ref(kept.get(), packet.get());
            track.packets.push_back(std::move(kept));
        }
        av_packet_unref(packet.get());
    }
    if (track.packets.empty()) return std::nullopt;
    // Subtitle files from before UTF-8 are mostly in the Western Windows code page.
    if (!utf8) how.text_encoding = "CP1252";
    try {
        track.decoder = std::make_unique<track_decoder>(format.get(), stream, SampleKind::Subtitle, how, 0);
    } catch (hresult_error const&) {
        return std::nullopt;  // not decodable: passed over like a file that is not there
    }
    track.owner = std::move(format);
    return track;
}

}  // namespace

std::vector<decoding_pipeline::external_track> sidecar_subtitles(std::filesystem::path const& media,
                                                                 track_decoder::options const& how) {
    std::vector<decoding_pipeline::external_track> found;
    for (auto const& kind : kinds) {
        std::filesystem::path file = media;
        file.replace_extension(kind.extension);
        std::error_code error;
        if (file == media || !std::filesystem::is_regular_file(file, error)) continue;
        auto size = std::filesystem::file_size(file, error);
        if (error || size == 0 || size > largest_file) continue;
        if (auto track = read_sidecar(file, kind.demuxer, how)) found.push_back(std::move(*track));
    }
    return found;
}

}  // namespace quillmark
