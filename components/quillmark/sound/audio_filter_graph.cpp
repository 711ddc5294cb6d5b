/*
 * Runs interleaved float sound through a libavfilter graph whose middle filters the caller
 * supplies. build sets up and configures a whole graph before it becomes a member; push feeds one
 * copied block and collects what is ready; drain signals the end and collects the rest. Both
 * collect through take, and both drop the graph when a step fails, so a graph that counts as built
 * is one that can go on. A push before a build does nothing.
 */
#include "components/quillmark/sound/audio_filter_graph.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libavfilter_api.h"

namespace quillmark {

namespace {

constexpr int most_channels = 64;
constexpr int highest_rate = 768'000;

}  // namespace

audio_filter_graph::~audio_filter_graph() { reset(); }

void audio_filter_graph::check(int result) {
    if (result < 0) throw av_failure(result, failure_stage::playing);
}

// Throws before the graph is touched, so a refused push leaves a running graph as it was. Zero
// frames with a null pointer pass.
void audio_filter_graph::check_input(float const* samples, int frames, int rate, int channels) {
    if (frames < 0 || (frames > 0 && !samples) || rate <= 0 || rate > highest_rate || channels <= 0 ||
        channels > most_channels)
        throw av_failure(AVERROR(EINVAL), failure_stage::playing);
}

void audio_filter_graph::reset() noexcept {
    // graph_free also nulls graph_, which built reads, and frees the two contexts with it. With no
    // graph, libavfilter is not asked for.
    if (graph_) api().graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    next_pts_ = 0;
}

AVFilterContext* audio_filter_graph::add(char const* filter, char const* name) {
    AVFilter const* kind = api().get_by_name(filter);
    if (!kind) throw av_failure(AVERROR_FILTER_NOT_FOUND, failure_stage::playing);
    AVFilterContext* context = api().graph_alloc_filter(building_, kind, name);
    if (!context) throw std::bad_alloc{};
    return context;
}

void audio_filter_graph::build(int rate, int channels, filters const& between, bool same_rate) {
    reset();
    filter_graph_ptr graph{api().graph_alloc()};
    if (!graph) throw std::bad_alloc{};
    // A few small filters on the caller's thread: a pool of slice threads would only cost.
    graph->nb_threads = 1;
    building_ = graph.get();
    // Declared after graph and so destroyed before it: when a step throws, building_ is nulled
    // before the graph it points to is freed.
    struct done_building {
        AVFilterGraph*& building;
        ~done_building() { building = nullptr; }
    } done{building_};

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    char layout_name[64];
    int described = av_channel_layout_describe(&layout, layout_name, sizeof layout_name);
    // Released before the result is checked, so a throw does not leak the layout.
    av_channel_layout_uninit(&layout);
    check(described);
    // Stereo at 48000 Hz reads
    // time_base=1/48000:sample_rate=48000:sample_fmt=flt:channel_layout=stereo. One tick is one
    // frame, as next_pts_ counts.
    char args[192];
    std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", rate, rate,
                  layout_name);
    AVFilterContext* source = nullptr;
    AVFilter const* abuffer = api().get_by_name("abuffer");
    if (!abuffer) throw av_failure(AVERROR_FILTER_NOT_FOUND, failure_stage::playing);
    check(api().graph_create_filter(&source, abuffer, "in", args, nullptr, graph.get()));

    AVFilterContext* last = between(*this, source, layout_name);

    // add only allocates the sink: its options have to be in place before init_str.
    AVFilterContext* sink = add("abuffersink", "out");
    AVSampleFormat const formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN));
    if (same_rate) {
        int const rates[] = {rate, -1};
        check(av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN));
    }
    // Counts with no named layout (9, 12, ...) have an unknown one, which the sink refuses unless told.
    check(av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN));
    check(api().init_str(sink, nullptr));
    check(api().link(last, 0, sink, 0));
    // Settles the formats across the links, so it has to follow the last of them.
    check(api().graph_config(graph.get(), nullptr));

    graph_ = graph.release();
    source_ = source;
    sink_ = sink;
    rate_ = rate;
    channels_ = channels;
}

void audio_filter_graph::push(float const* samples, int frames, std::vector<float>& out) {
    if (frames <= 0 || !graph_) return;
    try {
        frame_ptr frame = make_frame();
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = rate_;
        av_channel_layout_default(&frame->ch_layout, channels_);
        frame->nb_samples = frames;
        // Blocks of 1024 frames start at 0, 1024, 2048.
        frame->pts = next_pts_;
        // The buffer is sized from the format, layout and frame count set above.
        check(av_frame_get_buffer(frame.get(), 0));
        std::memcpy(frame->data[0], samples,
                    sizeof(float) * static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_));
        check(api().buffersrc_add_frame_flags(source_, frame.get(), 0));
        next_pts_ += frames;
        take(out);
    } catch (...) {
        // What the graph holds is no longer known: the next push starts afresh.
        reset();
        throw;
    }
}

void audio_filter_graph::drain(std::vector<float>& out) {
    if (!graph_) return;
    try {
        // A null frame marks the end, after which the source takes no more sound: hence the reset
        // below.
        check(api().buffersrc_add_frame_flags(source_, nullptr, 0));
        take(out);
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void audio_filter_graph::take(std::vector<float>& out) {
    frame_ptr frame = make_frame();
    for (;;) {
        int result = api().buffersink_get_frame(sink_, frame.get());
        // EAGAIN means the graph wants more input, EOF that it was drained: neither is a failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        check(result);
        auto const* data = reinterpret_cast<float const*>(frame->data[0]);
        out.insert(out.end(), data, data + static_cast<std::size_t>(frame->nb_samples) * channels_);
        av_frame_unref(frame.get());
    }
}

}  // namespace quillmark
