/*
 * Makes Matroska clips with DVB bitmap subtitles in two stages. First libavcodec encodes one
 * bitmap and a later clearing into a file holding subtitles alone; then the ffmpeg program copies
 * that stream beside a generated tone. Both files go into the shared clips folder, and a failure
 * in either stage comes back as an empty path.
 */
#include "bitmap_subtitle_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace clips {

namespace {

// Encodes the subtitles, for a canvas of the size given, into a Matroska file of their own; false
// when libav would not.
bool write_subtitles(std::filesystem::path const& out, int canvas_width, int canvas_height, std::uint32_t colour) {
    AVCodec const* codec = avcodec_find_encoder(AV_CODEC_ID_DVB_SUBTITLE);
    if (!codec) return false;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVFormatContext* format = nullptr;
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    // The loop runs once: any failing step breaks out to the shared cleanup below, with written
    // still false.
    do {
        if (!encoder || !packet) break;
        encoder->time_base = {1, 1000};
        encoder->width = canvas_width;
        encoder->height = canvas_height;
        if (avcodec_open2(encoder, codec, nullptr) < 0) break;
        if (avformat_alloc_output_context2(&format, nullptr, "matroska", out.c_str()) < 0) break;
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) break;
        // Packet times below are plain milliseconds and are not rescaled, which fits the Matroska
        // muxer's own unit.
        stream->time_base = {1, 1000};
        if (avio_open(&format->pb, out.c_str(), AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(format, nullptr) < 0) break;

        // The bitmap: its left half of the colour, its right half see-through.
        std::vector<std::uint8_t> pixels(bitmap_width * bitmap_height);
        // Each byte is an index into the palette, not a colour: with a width of 64, columns 0 to
        // 31 get entry 1 and columns 32 to 63 entry 0.
        for (int y = 0; y < bitmap_height; ++y)
            for (int x = 0; x < bitmap_width; ++x) pixels[y * bitmap_width + x] = x < bitmap_width / 2 ? 1 : 0;
        std::uint32_t palette[4] = {0x00000000, colour, 0xFF00FF00, 0xFF0000FF};  // ARGB
        AVSubtitleRect rect{};
        rect.type = SUBTITLE_BITMAP;
        rect.x = bitmap_left;
        rect.y = bitmap_top;
        rect.w = bitmap_width;
        rect.h = bitmap_height;
        rect.nb_colors = 4;
        rect.data[0] = pixels.data();
        rect.linesize[0] = bitmap_width;
        rect.data[1] = reinterpret_cast<std::uint8_t*>(palette);
        AVSubtitleRect* rects[1] = {&rect};
        std::vector<std::uint8_t> buffer(1 << 16);
        bool each = true;
        // Shown at 0.5 s, cleared at 1.5 s.
        for (auto [at, shown] : {std::pair{500, true}, std::pair{1500, false}}) {
            AVSubtitle subtitle{};
            // Subtitle times are in microseconds and packet times in milliseconds, so 500 becomes
            // 500000 here and stays 500 in the packet.
            subtitle.pts = static_cast<std::int64_t>(at) * 1000;
            subtitle.end_display_time = shown ? 1000 : 0;
            // A subtitle without rectangles encodes as an empty page, which takes the bitmap off
            // the screen.
            subtitle.num_rects = shown ? 1 : 0;
            subtitle.rects = shown ? rects : nullptr;
            int size = avcodec_encode_subtitle(encoder, buffer.data(), static_cast<int>(buffer.size()), &subtitle);
            if (size <= 0) {
                each = false;
                break;
            }
            // The packet is reused, so the buffer from the previous round is released before
            // av_new_packet sets a new one.
            av_packet_unref(packet);
            if (av_new_packet(packet, size) < 0) {
                each = false;
                break;
            }
            std::copy(buffer.begin(), buffer.begin() + size, packet->data);
            packet->pts = packet->dts = at;
            packet->duration = shown ? 1000 : 0;
            packet->stream_index = 0;
            // av_write_frame does not take over the packet, so it still has to be freed here.
            if (av_write_frame(format, packet) < 0) {
                each = false;
                break;
            }
        }
        // The trailer is written only once both packets are in.
        written = each && av_write_trailer(format) == 0;
    } while (false);
    // The libav free functions accept null, so this also works when an allocation failed.
    av_packet_free(&packet);
    if (format) {
        // Freeing the format context does not close its file, so that is done first.
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
    avcodec_free_context(&encoder);
    return written;
}

}  // namespace

std::filesystem::path dvb_subtitle_clip(std::string const& name, int canvas_width, int canvas_height,
                                        std::uint32_t colour) {
    std::filesystem::path subtitles = folder() / (name + "-only.mkv");
    std::filesystem::path clip = folder() / (name + ".mkv");
    if (!write_subtitles(subtitles, canvas_width, canvas_height, colour)) return std::filesystem::path{};
    // The sine source never ends by itself; -t 2 sets the clip's length.
    std::string command = "ffmpeg -nostdin -v error -y -i '" + subtitles.string() +
                          "' -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -map 0 -map 1 -c:s copy "
                          "-c:a flac '" +
                          clip.string() + "'";
    return std::system(command.c_str()) == 0 ? clip : std::filesystem::path{};
}

std::filesystem::path bitmap_subtitle_clip() {
    // Made on the first call and kept for the whole process, including an empty path after a
    // failure. The colour is opaque red.
    static std::filesystem::path const made = dvb_subtitle_clip("dvb", 720, 576, 0xFFFF0000);
    return made;
}

}  // namespace clips
