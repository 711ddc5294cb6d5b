#pragma once

// The libav* headers the component builds on, and owners for the objects they hand out. Nothing
// outside this module includes them.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <new>

namespace quillmark {

struct packet_free {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct frame_free {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct codec_context_free {
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};

using packet_ptr = std::unique_ptr<AVPacket, packet_free>;
using frame_ptr = std::unique_ptr<AVFrame, frame_free>;
using codec_context_ptr = std::unique_ptr<AVCodecContext, codec_context_free>;

inline packet_ptr make_packet() {
    packet_ptr packet{av_packet_alloc()};
    if (!packet) throw std::bad_alloc{};
    return packet;
}

inline frame_ptr make_frame() {
    frame_ptr frame{av_frame_alloc()};
    if (!frame) throw std::bad_alloc{};
    return frame;
}

// Microseconds, the unit of every time the component hands out.
inline constexpr AVRational microseconds_base{1, 1'000'000};

}  // namespace quillmark
