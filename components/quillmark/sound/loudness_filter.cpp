#include "components/quillmark/sound/loudness_filter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

constexpr int most_channels = 64;
constexpr int highest_rate = 768'000;
// loudnorm's own default; a range this narrow is what makes quiet talk and loud scenes meet.
constexpr double loudness_range = 7;

libavfilter_api const& loudness_api() {
    return libavfilter(platform::foundation::translatable("even out the loudness"));
}

void check(int result) {
    if (result < 0) throw av_failure(result, failure_stage::playing);
}

AVFilter const* filter_named(char const* name) {
    AVFilter const* filter = loudness_api().get_by_name(name);
    if (!filter) throw av_failure(AVERROR_FILTER_NOT_FOUND, failure_stage::playing);
    return filter;
}

AVFilterContext* add_filter(AVFilterGraph* graph, char const* filter, char const* name) {
    AVFilterContext* context = loudness_api().graph_alloc_filter(graph, filter_named(filter), name);
    if (!context) throw std::bad_alloc{};
    return context;
}

}  // namespace

loudness_filter::~loudness_filter() { reset(); }

void loudness_filter::reset() noexcept {
    if (graph_) loudness_api().graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    next_pts_ = 0;
}

void loudness_filter::build(int rate, int channels) {
    filter_graph_ptr graph{loudness_api().graph_alloc()};
    if (!graph) throw std::bad_alloc{};
    graph->nb_threads = 1;  // a few small filters on the caller's thread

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
    check(loudness_api().graph_create_filter(&source, filter_named("abuffer"), "in", args, nullptr, graph.get()));

    // Numbers go in as numbers, not as text that the locale could write with a comma. Without
    // measurements of a first pass, loudnorm runs its dynamic mode.
    AVFilterContext* loudness = add_filter(graph.get(), "loudnorm", "loudness");
    check(av_opt_set_double(loudness, "I", target_loudness, AV_OPT_SEARCH_CHILDREN));
    check(av_opt_set_double(loudness, "LRA", loudness_range, AV_OPT_SEARCH_CHILDREN));
    check(av_opt_set_double(loudness, "TP", true_peak_ceiling, AV_OPT_SEARCH_CHILDREN));
    check(loudness_api().init_str(loudness, nullptr));

    // loudnorm works at 192 kHz in doubles to find the true peak: back to what came in.
    AVFilterContext* resample = add_filter(graph.get(), "aresample", "back");
    check(av_opt_set_int(resample, "out_sample_rate", rate, AV_OPT_SEARCH_CHILDREN));
    check(av_opt_set_int(resample, "out_sample_fmt", AV_SAMPLE_FMT_FLT, AV_OPT_SEARCH_CHILDREN));
    // loudnorm takes any layout and names none for its output: without one here the links have none.
    check(av_opt_set(resample, "out_chlayout", layout_name, AV_OPT_SEARCH_CHILDREN));
    check(loudness_api().init_str(resample, nullptr));

    AVFilterContext* sink = add_filter(graph.get(), "abuffersink", "out");
    AVSampleFormat const formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN));
    int const rates[] = {rate, -1};
    check(av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN));
    // Counts with no named layout (9, 12, ...) have an unknown one, which the sink refuses unless told.
    check(av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN));
    check(loudness_api().init_str(sink, nullptr));

    check(loudness_api().link(source, 0, loudness, 0));
    check(loudness_api().link(loudness, 0, resample, 0));
    check(loudness_api().link(resample, 0, sink, 0));
    check(loudness_api().graph_config(graph.get(), nullptr));

    reset();
    graph_ = graph.release();
    source_ = source;
    sink_ = sink;
    rate_ = rate;
    channels_ = channels;
}

void loudness_filter::push(float const* samples, int frames, int rate, int channels, std::vector<float>& out) {
    if (frames < 0 || (frames > 0 && !samples) || rate <= 0 || rate > highest_rate || channels <= 0 ||
        channels > most_channels)
        throw av_failure(AVERROR(EINVAL), failure_stage::playing);
    if (frames == 0) return;
    if (graph_ && (rate != rate_ || channels != channels_)) drain(out);
    if (!graph_) build(rate, channels);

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
        check(loudness_api().buffersrc_add_frame_flags(source_, frame.get(), 0));
        next_pts_ += frames;
        take(out);
    } catch (...) {
        // What the graph holds is no longer known: the next push starts afresh.
        reset();
        throw;
    }
}

void loudness_filter::drain(std::vector<float>& out) {
    if (!graph_) return;
    try {
        check(loudness_api().buffersrc_add_frame_flags(source_, nullptr, 0));
        take(out);
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void loudness_filter::take(std::vector<float>& out) {
    frame_ptr frame = make_frame();
    for (;;) {
        int result = loudness_api().buffersink_get_frame(sink_, frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        check(result);
        auto const* data = reinterpret_cast<float const*>(frame->data[0]);
        out.insert(out.end(), data, data + static_cast<std::size_t>(frame->nb_samples) * channels_);
        av_frame_unref(frame.get());
    }
}

}  // namespace quillmark
