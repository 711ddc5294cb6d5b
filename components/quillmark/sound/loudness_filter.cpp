#include "components/quillmark/sound/loudness_filter.h"

#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

// loudnorm's own default; a range this narrow is what makes quiet talk and loud scenes meet.
constexpr double loudness_range = 7;

libavfilter_api const& loudness_api() {
    return libavfilter(platform::foundation::translatable("even out the loudness"));
}

}  // namespace

loudness_filter::loudness_filter() : graph_{&loudness_api} {}

void loudness_filter::push(float const* samples, int frames, int rate, int channels, std::vector<float>& out) {
    audio_filter_graph::check_input(samples, frames, rate, channels);
    if (frames == 0) return;
    if (graph_.built() && (rate != graph_.rate() || channels != graph_.channels())) drain(out);
    if (!graph_.built()) {
        auto between = [rate](audio_filter_graph& graph, AVFilterContext* source, char const* layout) {
            auto check = &audio_filter_graph::check;
            // Numbers go in as numbers, not as text that the locale could write with a comma. Without
            // measurements of a first pass, loudnorm runs its dynamic mode.
            AVFilterContext* loudness = graph.add("loudnorm", "loudness");
            check(av_opt_set_double(loudness, "I", target_loudness, AV_OPT_SEARCH_CHILDREN));
            check(av_opt_set_double(loudness, "LRA", loudness_range, AV_OPT_SEARCH_CHILDREN));
            check(av_opt_set_double(loudness, "TP", true_peak_ceiling, AV_OPT_SEARCH_CHILDREN));
            check(graph.api().init_str(loudness, nullptr));
            // loudnorm works at 192 kHz in doubles to find the true peak: back to what came in.
            AVFilterContext* resample = graph.add("aresample", "back");
            check(av_opt_set_int(resample, "out_sample_rate", rate, AV_OPT_SEARCH_CHILDREN));
            check(av_opt_set_int(resample, "out_sample_fmt", AV_SAMPLE_FMT_FLT, AV_OPT_SEARCH_CHILDREN));
            // loudnorm takes any layout and names none for its output: without one here the links have none.
            check(av_opt_set(resample, "out_chlayout", layout, AV_OPT_SEARCH_CHILDREN));
            check(graph.api().init_str(resample, nullptr));
            check(graph.api().link(source, 0, loudness, 0));
            check(graph.api().link(loudness, 0, resample, 0));
            return resample;
        };
        graph_.build(rate, channels, between, true);
    }
    graph_.push(samples, frames, out);
}

}  // namespace quillmark
