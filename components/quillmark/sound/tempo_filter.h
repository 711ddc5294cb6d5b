#pragma once

#include <cstdint>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;

namespace quillmark {

// Plays sound faster or slower with its pitch kept: libavfilter's atempo over interleaved 32-bit floats.
class tempo_filter {
public:
    tempo_filter() = default;
    ~tempo_filter();
    tempo_filter(tempo_filter const&) = delete;
    tempo_filter& operator=(tempo_filter const&) = delete;

    // Takes `frames` interleaved float frames at `rate` Hz and `channels` channels, to be played at `speed`
    // (clamped to 0.5 to 2), and appends to `out` what the filter gives now, at the same rate and channels.
    // A new rate, channel count or speed first drains the sound the filter holds into `out`.
    void push(float const* samples, int frames, int rate, int channels, double speed, std::vector<float>& out);
    // At the end of the stream: appends what the filter still holds, and forgets the graph.
    void drain(std::vector<float>& out);
    // Forgets what the filter holds (a seek): the next push starts afresh.
    void reset() noexcept;

private:
    void build(int rate, int channels, double speed);
    void take(std::vector<float>& out);

    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;  // owned by the graph
    AVFilterContext* sink_ = nullptr;    // owned by the graph
    // What the graph was built for.
    int rate_ = 0;
    int channels_ = 0;
    double speed_ = 1.0;
    std::int64_t next_pts_ = 0;  // in 1/rate_: where the next pushed frames start
};

}  // namespace quillmark
