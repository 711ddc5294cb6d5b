#pragma once

#include <vector>

#include "components/quillmark/sound/audio_filter_graph.h"

namespace quillmark {

// Evens out loud and quiet passages: libavfilter's loudnorm in its one-pass (dynamic) mode over
// interleaved 32-bit floats, with its true-peak limiter keeping the sound below full scale. The filter
// looks three seconds ahead, so what comes out lags what goes in; it comes out frame for frame, at the
// rate and channels it went in with, so the n-th frame out is the n-th frame in.
class loudness_filter {
public:
    // The loudness aimed at (LUFS) and the ceiling of the true peak (dBTP).
    static constexpr double target_loudness = -16;
    static constexpr double true_peak_ceiling = -1.5;

    loudness_filter();

    // Takes `frames` interleaved float frames at `rate` Hz and `channels` channels and appends to
    // `out` what the filter gives now. A new rate or channel count first drains what it holds into `out`.
    void push(float const* samples, int frames, int rate, int channels, std::vector<float>& out);
    // At the end of the stream: appends what the filter still holds, and forgets the graph.
    void drain(std::vector<float>& out) { graph_.drain(out); }
    // Forgets what the filter holds (a seek, the switch turned off): the next push starts afresh.
    void reset() noexcept { graph_.reset(); }
    bool running() const noexcept { return graph_.built(); }

private:
    audio_filter_graph graph_;
};

}  // namespace quillmark
