#include "components/quillmark/decode/deinterlacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "components/quillmark/decode/usable_cores.h"
#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

// bwdif works in slices. A 1080i field takes it under 2 ms on one thread here, and a second thread
// only cost more (1080i25 on two cores: 0.249 s of CPU a second with one, 0.260 with two): a thread
// for each 1080 lines' worth of pixels, up to a few.
constexpr unsigned most_filter_threads = 4;
constexpr double pixels_a_thread = 1920.0 * 1088.0;

int filter_threads(AVFrame const& frame) {
    auto wanted = static_cast<unsigned>(std::ceil(static_cast<double>(frame.width) * frame.height / pixels_a_thread));
    return static_cast<int>(std::clamp(wanted, 1u, std::max(1u, std::min(usable_cores(), most_filter_threads))));
}

libavfilter_api const& api() { return libavfilter(platform::foundation::translatable("deinterlace pictures")); }

void check(int result) {
    if (result < 0) throw av_failure(result, failure_stage::decoding);
}

AVFilter const* filter_named(char const* name) {
    AVFilter const* filter = api().get_by_name(name);
    if (!filter) throw av_failure(AVERROR_FILTER_NOT_FOUND, failure_stage::decoding);
    return filter;
}

}  // namespace

deinterlacer::~deinterlacer() { reset(); }

void deinterlacer::reset() noexcept {
    if (graph_) api().graph_free(&graph_);
    source_ = sink_ = nullptr;
    fed_.clear();
    format_ = -1;
}

void deinterlacer::build(AVFrame const& frame) {
    filter_graph_ptr graph{api().graph_alloc()};
    if (!graph) throw std::bad_alloc{};
    graph->nb_threads = filter_threads(frame);

    AVRational aspect = frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio : AVRational{1, 1};
    char args[160];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d",
                  frame.width, frame.height, frame.format, aspect.num, aspect.den);
    AVFilterContext* source = nullptr;
    check(api().graph_create_filter(&source, filter_named("buffer"), "in", args, nullptr, graph.get()));
    // A picture for each field; only frames flagged interlaced are made whole, in the field order
    // each is flagged with.
    AVFilterContext* bwdif = nullptr;
    check(api().graph_create_filter(&bwdif, filter_named("bwdif"), "deinterlace",
                                    "mode=send_field:parity=auto:deint=interlaced", nullptr, graph.get()));
    AVFilterContext* sink = nullptr;
    check(api().graph_create_filter(&sink, filter_named("buffersink"), "out", nullptr, nullptr, graph.get()));
    check(api().link(source, 0, bwdif, 0));
    check(api().link(bwdif, 0, sink, 0));
    check(api().graph_config(graph.get(), nullptr));

    reset();
    graph_ = graph.release();
    source_ = source;
    sink_ = sink;
    out_base_ = api().buffersink_get_time_base(sink_);
    width_ = frame.width;
    height_ = frame.height;
    format_ = frame.format;
    aspect_ = frame.sample_aspect_ratio;
}

bool deinterlacer::push(AVFrame& frame, std::int64_t time, std::int64_t duration, taker const& take) {
    bool changed = frame.width != width_ || frame.height != height_ || frame.format != format_ ||
                   av_cmp_q(frame.sample_aspect_ratio, aspect_) != 0;
    if (graph_ && changed && !drain(take)) return false;
    if (unavailable_ && !changed) return take(frame, time, duration);
    if (!graph_) {
        try {
            build(frame);
            unavailable_ = false;
        } catch (hresult_error const& error) {
            // Interlaced pictures shown woven beat no pictures at all; tried again for other pictures.
            // Said once through libav's log, which QUILLMARK_AV_LOG shows.
            av_log(nullptr, AV_LOG_WARNING, "%s Shown as they are.\n", error.what());
            unavailable_ = true;
            width_ = frame.width;
            height_ = frame.height;
            format_ = frame.format;
            aspect_ = frame.sample_aspect_ratio;
            return take(frame, time, duration);
        }
    }
    try {
        // The graph gets its own reference: the caller's frame stays the caller's.
        frame.pts = time;
        check(api().buffersrc_add_frame_flags(source_, &frame, AV_BUFFERSRC_FLAG_KEEP_REF));
    } catch (...) {
        // What the graph holds is no longer known: the next frame starts afresh.
        reset();
        throw;
    }
    fed_.push_back({time, std::max<std::int64_t>(duration, 1), frame.interlaced_frame != 0});
    return take_all(take);
}

bool deinterlacer::drain(taker const& take) {
    if (!graph_) return true;
    bool going = true;
    try {
        check(api().buffersrc_add_frame_flags(source_, nullptr, 0));
        going = take_all(take);
    } catch (...) {
        reset();
        throw;
    }
    reset();
    return going;
}

// Each picture's length is its field's: half its frame's, the second field lasting to the frame's end.
bool deinterlacer::take_all(taker const& take) {
    for (;;) {
        int result = api().buffersink_get_frame(sink_, out_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        check(result);
        std::int64_t time = out_->pts == AV_NOPTS_VALUE ? (fed_.empty() ? 0 : fed_.front().time)
                                                        : av_rescale_q(out_->pts, out_base_, microseconds_base);
        while (fed_.size() > 1 && fed_.front().time + fed_.front().duration <= time) fed_.pop_front();
        std::int64_t duration = 1;
        if (!fed_.empty()) {
            fed const& frame = fed_.front();
            std::int64_t end = frame.time + frame.duration;
            bool second_field = frame.interlaced && time - frame.time > frame.duration / 4;
            duration = frame.interlaced && !second_field ? frame.duration / 2 : end - time;
            duration = std::max<std::int64_t>(duration, 1);
        }
        bool going = take(*out_, time, duration);
        av_frame_unref(out_.get());
        if (!going) return false;
    }
}

}  // namespace quillmark
