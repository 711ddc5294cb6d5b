/*
 * Changes the speed of float sound with one atempo filter in an audio_filter_graph. push checks
 * and clamps its input, drains and rebuilds the graph when the format or speed is not the one it
 * was built for, and then feeds it. Sound held at the former speed so comes out ahead of the new.
 */
#include "components/quillmark/sound/tempo_filter.h"

#include <algorithm>
#include <cmath>

#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

// What atempo takes in one instance.
constexpr double slowest = 0.5;
constexpr double fastest = 2.0;

libavfilter_api const& tempo_api() { return libavfilter(platform::foundation::translatable("play at another speed")); }

// std::clamp would let a NaN through, and since a NaN equals nothing, the graph would be rebuilt
// at each push.
double clamped(double speed) { return std::isnan(speed) ? 1.0 : std::clamp(speed, slowest, fastest); }

}  // namespace

tempo_filter::tempo_filter() : graph_{&tempo_api} {}

void tempo_filter::push(float const* samples, int frames, int rate, int channels, double speed,
                        std::vector<float>& out) {
    audio_filter_graph::check_input(samples, frames, rate, channels);
    if (frames == 0) return;
    // Clamped before the comparison: a change from 3 to 4 stays at 2 and keeps the graph.
    speed = clamped(speed);
    if (graph_.built() && (rate != graph_.rate() || channels != graph_.channels() || speed != speed_)) drain(out);
    if (!graph_.built()) {
        graph_.build(rate, channels, [speed](audio_filter_graph& graph, AVFilterContext* source, char const*) {
            // The speed goes in as a number, not as text that the locale could write with a comma.
            AVFilterContext* tempo = graph.add("atempo", "tempo");
            audio_filter_graph::check(av_opt_set_double(tempo, "tempo", speed, AV_OPT_SEARCH_CHILDREN));
            audio_filter_graph::check(graph.api().init_str(tempo, nullptr));
            audio_filter_graph::check(graph.api().link(source, 0, tempo, 0));
            return tempo;
        });
        speed_ = speed;
    }
    graph_.push(samples, frames, out);
}

}  // namespace quillmark
