#include "components/quillmark/sound/tempo_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

constexpr int most_channels = 64;
constexpr int highest_rate = 768'000;
// What atempo takes in one instance.
constexpr double slowest = 0.5;
constexpr double fastest = 2.0;

libavfilter_api const& tempo_api() { return libavfilter(platform::foundation::translatable("play at another speed")); }

void check(int result) {
    if (result < 0) throw av_failure(result, failure_stage::playing);
}

double clamped(double speed) { return std::isnan(speed) ? 1.0 : std::clamp(speed, slowest, fastest); }

AVFilter const* filter_named(char const* name) {
    AVFilter const* filter = tempo_api().get_by_name(name);
    if (!filter) throw av_failure(AVERROR_FILTER_NOT_FOUND, failure_stage::playing);
    return filter;
}

AVFilterContext* add_filter(AVFilterGraph* graph, char const* filter, char const* name) {
    AVFilterContext* context = tempo_api().graph_alloc_filter(graph, filter_named(filter), name);
    if (!context) throw std::bad_alloc{};
    return context;
}

}  // namespace

tempo_filter::~tempo_filter() { reset(); }

void tempo_filter::reset() noexcept {
    if (graph_) tempo_api().graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    next_pts_ = 0;
}

void tempo_filter::build(int rate, int channels, double speed) {
    filter_graph_ptr graph{tempo_api().graph_alloc()};
    if (!graph) throw std::bad_alloc{};
    // The graph is three small filters on the caller's thread: a pool of slice threads would only cost.
    graph->nb_threads = 1;

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    char layout_name[64];
    int described = av_channel_layout_describe(&layout, layout_name, sizeof layout_name);
    av_channel_layout_uninit(&layout);
    check(described);
    char args[192];
    std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", rate, rate,
                  layout_name);
    AVFilterContext* source = nullptr;
    check(tempo_api().graph_create_filter(&source, filter_named("abuffer"), "in", args, nullptr, graph.get()));

    // The speed goes in as a number, not as text that the locale could write with a comma.
    AVFilterContext* tempo = add_filter(graph.get(), "atempo", "tempo");
    check(av_opt_set_double(tempo, "tempo", speed, AV_OPT_SEARCH_CHILDREN));
    check(tempo_api().init_str(tempo, nullptr));

    AVFilterContext* sink = add_filter(graph.get(), "abuffersink", "out");
    AVSampleFormat const formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN));
    // Counts with no named layout (9, 12, ...) have an unknown one, which the sink refuses unless told.
    check(av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN));
    check(tempo_api().init_str(sink, nullptr));

    check(tempo_api().link(source, 0, tempo, 0));
    check(tempo_api().link(tempo, 0, sink, 0));
    check(tempo_api().graph_config(graph.get(), nullptr));

    reset();
    graph_ = graph.release();
    source_ = source;
    sink_ = sink;
    rate_ = rate;
    channels_ = channels;
    speed_ = speed;
}

void tempo_filter::push(float const* samples, int frames, int rate, int channels, double speed,
                        std::vector<float>& out) {
    if (frames < 0 || (frames > 0 && !samples) || rate <= 0 || rate > highest_rate || channels <= 0 ||
        channels > most_channels)
        throw av_failure(AVERROR(EINVAL), failure_stage::playing);
    if (frames == 0) return;
    speed = clamped(speed);
    if (graph_ && (rate != rate_ || channels != channels_ || speed != speed_)) drain(out);
    if (!graph_) build(rate, channels, speed);

    try {
        frame_ptr frame = make_frame();
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = rate;
        av_channel_layout_default(&frame->ch_layout, channels);
        frame->nb_samples = frames;
        frame->pts = next_pts_;
        check(av_frame_get_buffer(frame.get(), 0));
        std::memcpy(frame->data[0], samples,
                    sizeof(float) * static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
        check(tempo_api().buffersrc_add_frame_flags(source_, frame.get(), 0));
        next_pts_ += frames;
        take(out);
    } catch (...) {
        // What the graph holds is no longer known: the next push starts afresh.
        reset();
        throw;
    }
}

void tempo_filter::drain(std::vector<float>& out) {
    if (!graph_) return;
    try {
        check(tempo_api().buffersrc_add_frame_flags(source_, nullptr, 0));
        take(out);
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void tempo_filter::take(std::vector<float>& out) {
    frame_ptr frame = make_frame();
    for (;;) {
        int result = tempo_api().buffersink_get_frame(sink_, frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        check(result);
        auto const* data = reinterpret_cast<float const*>(frame->data[0]);
        out.insert(out.end(), data, data + static_cast<std::size_t>(frame->nb_samples) * channels_);
        av_frame_unref(frame.get());
    }
}

}  // namespace quillmark
