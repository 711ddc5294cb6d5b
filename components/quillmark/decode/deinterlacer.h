#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "components/quillmark/libav/libav.h"

struct AVFilterContext;
struct AVFilterGraph;

namespace quillmark {

// Interlaced pictures made whole, a picture for each field (50i plays as 50p): libavfilter's bwdif
// over decoded frames. bwdif rather than yadif: on moving test patterns both come as close to the
// pictures the fields were taken from (within 0.3 dB), and bwdif costs about a third less.
// Frames not flagged interlaced pass through as they are, at their own time and length. The graph is
// made for the first frame and made again when the pictures' size or format changes; a frame is held
// back until the next one comes, as each field is made from the fields around it. Where the graph
// cannot be made (libavfilter missing), the frames pass through woven.
class deinterlacer {
public:
    // A picture out, its time and length in microseconds from the start of the media; answers false
    // when no more are wanted now (a seek, a close).
    using taker = std::function<bool(AVFrame& picture, std::int64_t time, std::int64_t duration)>;

    deinterlacer() = default;
    ~deinterlacer();
    deinterlacer(deinterlacer const&) = delete;
    deinterlacer& operator=(deinterlacer const&) = delete;

    // Takes a decoded frame (its data referenced, not copied) that starts at `time` and lasts
    // `duration`, and hands `take` the pictures it gives now. False when `take` said stop.
    bool push(AVFrame& frame, std::int64_t time, std::int64_t duration, taker const& take);
    // At the end of the stream: the pictures of the frames still held.
    bool drain(taker const& take);
    // Forgets what is held (a seek, deinterlacing turned off).
    void reset() noexcept;
    bool holds_graph() const noexcept { return graph_ != nullptr; }

private:
    struct fed {
        std::int64_t time, duration;
        bool interlaced;
    };
    void build(AVFrame const& frame);
    bool take_all(taker const& take);

    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;  // owned by the graph
    AVFilterContext* sink_ = nullptr;    // owned by the graph
    AVRational out_base_{1, 1'000'000};
    // What the graph was made for.
    int width_ = 0, height_ = 0, format_ = -1;
    AVRational aspect_{0, 1};
    bool unavailable_ = false;  // the graph could not be made for pictures of this size and format
    std::deque<fed> fed_;  // the frames whose pictures have not all come out, oldest first
    frame_ptr out_ = make_frame();
};

}  // namespace quillmark
