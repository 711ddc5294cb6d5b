#pragma once

#include <vector>

#include "components/quillmark/sound/audio_filter_graph.h"

namespace quillmark {

// Plays sound faster or slower with its pitch kept: libavfilter's atempo over interleaved 32-bit floats.
class tempo_filter {
public:
    tempo_filter();

    // Takes `frames` interleaved float frames at `rate` Hz and `channels` channels, to be played at `speed`
    // (clamped to 0.5 to 2), and appends to `out` what the filter gives now, at the same rate and channels.
    // A new rate, channel count or speed first drains the sound the filter holds into `out`.
    void push(float const* samples, int frames, int rate, int channels, double speed, std::vector<float>& out);
    // At the end of the stream: appends what the filter still holds, and forgets the graph.
    void drain(std::vector<float>& out) { graph_.drain(out); }
    // Forgets what the filter holds (a seek): the next push starts afresh.
    void reset() noexcept { graph_.reset(); }

private:
    audio_filter_graph graph_;
    double speed_ = 1.0;  // what the graph was built for
};

}  // namespace quillmark
