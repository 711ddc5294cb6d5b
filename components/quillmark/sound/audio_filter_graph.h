#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;

namespace quillmark {

struct libavfilter_api;

// A libavfilter graph over interleaved 32-bit float sound, as the sound filters use it: an abuffer
// source, the filters a caller puts between, and an abuffersink that gives floats again. Pushes go in
// with running times, counted in frames; what comes out is taken as it comes.
class audio_filter_graph {
public:
    // The filters between source and sink: added to `graph` and linked from `source`, the last of them
    // answered, for the sink to follow. `layout` names the channels' layout as libavfilter writes it.
    using filters =
        std::function<AVFilterContext*(audio_filter_graph& graph, AVFilterContext* source, char const* layout)>;

    // `api`: libavfilter as opened for what the filter is for.
    explicit audio_filter_graph(libavfilter_api const& (*api)()) noexcept : api_{api} {}
    ~audio_filter_graph();
    audio_filter_graph(audio_filter_graph const&) = delete;
    audio_filter_graph& operator=(audio_filter_graph const&) = delete;

    bool built() const noexcept { return graph_ != nullptr; }
    int rate() const noexcept { return rate_; }
    int channels() const noexcept { return channels_; }

    // A graph for sound of `rate` Hz and `channels` channels through `between`; the sink takes only that
    // rate when `same_rate`. Replaces the graph there was; on a failure there is none.
    void build(int rate, int channels, filters const& between, bool same_rate = false);
    // Checks what a push gives before it reaches the graph: bounds a bad caller cannot pass.
    static void check_input(float const* samples, int frames, int rate, int channels);
    // `frames` frames into the built graph; appends to `out` what it gives now. A failure forgets the
    // graph, whose state is no longer known.
    void push(float const* samples, int frames, std::vector<float>& out);
    // The end of the stream: appends what the graph still holds, and forgets it.
    void drain(std::vector<float>& out);
    // Forgets the graph and what it holds.
    void reset() noexcept;

    // For `between`: a filter of that kind, named, in the graph being built (not yet initialised),
    // and libav's failures as the component's.
    AVFilterContext* add(char const* filter, char const* name);
    libavfilter_api const& api() const { return api_(); }
    static void check(int result);

private:
    void take(std::vector<float>& out);

    libavfilter_api const& (*api_)();
    AVFilterGraph* graph_ = nullptr;
    AVFilterGraph* building_ = nullptr;  // while build runs
    AVFilterContext* source_ = nullptr;  // owned by the graph
    AVFilterContext* sink_ = nullptr;    // owned by the graph
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t next_pts_ = 0;  // in 1/rate_: where the next pushed frames start
};

}  // namespace quillmark
