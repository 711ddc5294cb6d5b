#include "components/quillmark/convert/picture_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "components/quillmark/convert/picture_colour.h"
#include "components/quillmark/convert/signal_peak.h"
#include "components/quillmark/decode/usable_cores.h"
#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libavfilter_api.h"
#include "platform/foundation/translation.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

namespace quillmark {

namespace {

libavfilter_api const& chain_api() {
    return libavfilter(platform::foundation::translatable("show deep-colour, wide-gamut or HDR pictures"));
}

void check(int result) {
    if (result < 0) throw av_failure(result, failure_stage::playing);
}

// zimg's codes for matrices, primaries and transfers are those of H.273, as libav's are.
constexpr int zimg_matrix_rgb = 0;
constexpr int zimg_bt709 = 1;
constexpr int zimg_primaries_bt2020 = AVCOL_PRI_BT2020;

// What one HDR picture's 1.0 is: tonemap reads light in hundreds of cd/m² (SDR's white), and zscale
// is told the same.
constexpr int nominal_peak = 100;
// HLG has no light levels of its own: zimg shows it as on a 1000 cd/m² display.
constexpr int hlg_peak = 10;
// A PQ picture whose peak cannot be read is taken to reach 1000 cd/m², as most are mastered.
constexpr double unknown_pq_peak = 10;
// A measured peak rises quickly, so that a highlight coming in is not clipped for long, and falls
// slowly, so that the picture does not pump as bright things move in and out of it.
constexpr double peak_rise = 0.5;
constexpr double peak_fall = 0.05;

bool is_hdr(int transfer) noexcept { return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67; }

// Primaries wider than sRGB's, which zimg converts. BT.709's and the SD ones (NTSC's and PAL's, as SD
// pictures are tagged) are shown as they are, close enough to sRGB's, and so are untagged pictures and
// codes no standard defines.
bool is_wide(int primaries) noexcept {
    switch (primaries) {
        case AVCOL_PRI_FILM:
        case AVCOL_PRI_BT2020:
        case AVCOL_PRI_SMPTE428:
        case AVCOL_PRI_SMPTE431:
        case AVCOL_PRI_SMPTE432:
        case AVCOL_PRI_EBU3213: return true;
        default: return false;
    }
}

// Primaries shown as they are, which zimg knows too.
bool is_sd_or_bt709(int primaries) noexcept {
    switch (primaries) {
        case AVCOL_PRI_BT709:
        case AVCOL_PRI_BT470M:
        case AVCOL_PRI_BT470BG:
        case AVCOL_PRI_SMPTE170M:
        case AVCOL_PRI_SMPTE240M: return true;
        default: return false;
    }
}

// The transfers zimg can take a picture through linear light with; others are read as BT.709's.
int known_transfer(int transfer) noexcept {
    switch (transfer) {
        case AVCOL_TRC_BT709:
        case AVCOL_TRC_GAMMA22:
        case AVCOL_TRC_GAMMA28:
        case AVCOL_TRC_SMPTE170M:
        case AVCOL_TRC_SMPTE240M:
        case AVCOL_TRC_IEC61966_2_1:
        case AVCOL_TRC_BT2020_10:
        case AVCOL_TRC_BT2020_12: return transfer;
        default: return zimg_bt709;
    }
}

bool is_rgb(int format) noexcept {
    AVPixFmtDescriptor const* described = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return described && (described->flags & AV_PIX_FMT_FLAG_RGB);
}

picture_chain::kind kind_of(AVFrame const& frame) noexcept {
    picture_colour colour = colour_of(frame);
    picture_chain::kind of;
    of.width = frame.width;
    of.height = frame.height;
    of.format = frame.format;
    of.transfer = frame.color_trc;
    of.primaries = frame.color_primaries;
    // swscale's matrix numbers are H.273's, but for BT.601, which it numbers as BT.470BG: the same matrix.
    of.matrix = is_rgb(frame.format) ? zimg_matrix_rgb : colour.matrix;
    of.full_range = is_rgb(frame.format) || colour.full_range;
    return of;
}

// The filters between the source and the sink, ending in 8-bit planar RGB.
std::string chain_description(picture_chain::kind const& of) {
    char const* range = of.full_range ? "full" : "limited";
    char text[512];
    if (is_hdr(of.transfer)) {
        // HDR is BT.2020's when it says nothing zimg knows, as nearly all of it is made.
        int primaries = is_wide(of.primaries) || is_sd_or_bt709(of.primaries) ? of.primaries : zimg_primaries_bt2020;
        // Into linear light in BT.709's primaries as floats, so that what lies above SDR's white is kept
        // for the curve; desat=0 leaves the colours' saturation alone. The HLG peak is fixed; PQ's (peak=0)
        // comes with each picture.
        std::snprintf(text, sizeof text,
                      "zscale=min=%d:rin=%s:pin=%d:tin=%d:t=linear:npl=%d:p=%d,format=gbrpf32le,"
                      "tonemap=mobius:desat=0:peak=%d,zscale=t=%d:m=%d:r=full:d=ordered",
                      of.matrix, range, primaries, of.transfer, nominal_peak, zimg_bt709,
                      of.transfer == AVCOL_TRC_ARIB_STD_B67 ? hlg_peak : 0, zimg_bt709, zimg_matrix_rgb);
    } else {
        // The transfer stays what it was, as it does for 8-bit pictures; only wide primaries go through
        // linear light.
        int transfer = known_transfer(of.transfer);
        int primaries = is_wide(of.primaries) ? of.primaries : zimg_bt709;
        std::snprintf(text, sizeof text, "zscale=min=%d:rin=%s:pin=%d:tin=%d:m=%d:r=full:p=%d:t=%d:d=ordered",
                      of.matrix, range, primaries, transfer, zimg_matrix_rgb, zimg_bt709, transfer);
    }
    return text;
}

struct inout_free {
    void operator()(AVFilterInOut* inout) const noexcept { chain_api().inout_free(&inout); }
};
using inout_ptr = std::unique_ptr<AVFilterInOut, inout_free>;

}  // namespace

bool picture_chain::needed(AVFrame const& frame) noexcept {
    AVPixFmtDescriptor const* described = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    // Grey, palettes and hardware frames are swscale's alone.
    if (!described || described->nb_components < 3 ||
        (described->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    return described->comp[0].depth > 8 || is_wide(frame.color_primaries) || is_hdr(frame.color_trc);
}

picture_chain::~picture_chain() { reset(); }

void picture_chain::reset() noexcept {
    if (graph_) chain_api().graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
}

void picture_chain::flush() noexcept {
    reset();
    av_frame_unref(out_.get());
    measured_peak_ = 0;
}

void picture_chain::build(kind const& wanted) {
    reset();
    libavfilter_api const& api = chain_api();
    filter_graph_ptr graph{api.graph_alloc()};
    if (!graph) throw std::bad_alloc{};
    // zscale and tonemap cut each picture into slices, one a core.
    graph->nb_threads = static_cast<int>(usable_cores());

    char args[160];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=1/1",
                  wanted.width, wanted.height, wanted.format);
    AVFilter const* source_filter = api.get_by_name("buffer");
    AVFilter const* sink_filter = api.get_by_name("buffersink");
    if (!source_filter || !sink_filter) check(AVERROR_FILTER_NOT_FOUND);
    AVFilterContext* source = nullptr;
    check(api.graph_create_filter(&source, source_filter, "in", args, nullptr, graph.get()));
    AVFilterContext* sink = api.graph_alloc_filter(graph.get(), sink_filter, "out");
    if (!sink) throw std::bad_alloc{};
    AVPixelFormat const formats[] = {AV_PIX_FMT_GBRP, AV_PIX_FMT_NONE};
    check(av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN));
    check(api.init_str(sink, nullptr));

    inout_ptr from{api.inout_alloc()}, to{api.inout_alloc()};
    if (!from || !to) throw std::bad_alloc{};
    from->name = av_strdup("in");
    from->filter_ctx = source;
    to->name = av_strdup("out");
    to->filter_ctx = sink;
    if (!from->name || !to->name) throw std::bad_alloc{};
    AVFilterInOut* outputs = from.release();
    AVFilterInOut* inputs = to.release();
    int parsed = api.graph_parse_ptr(graph.get(), chain_description(wanted).c_str(), &inputs, &outputs, nullptr);
    api.inout_free(&inputs);
    api.inout_free(&outputs);
    check(parsed);
    check(api.graph_config(graph.get(), nullptr));

    graph_ = graph.release();
    source_ = source;
    sink_ = sink;
    built_ = wanted;
}

double picture_chain::peak_for(AVFrame const& frame, kind const& of) {
    if (double tagged = tagged_peak(frame); tagged > 0) tagged_peak_ = tagged;
    if (tagged_peak_ > 0) return tagged_peak_;
    double measured = brightest_pq_light(frame, of.matrix, of.full_range);
    if (measured <= 0) return measured_peak_ > 0 ? measured_peak_ : unknown_pq_peak;
    measured = std::max(measured, 1.0);  // tonemap leaves anything at or under SDR's white alone
    if (measured_peak_ <= 0)
        measured_peak_ = measured;
    else
        measured_peak_ += (measured - measured_peak_) * (measured > measured_peak_ ? peak_rise : peak_fall);
    return measured_peak_;
}

AVFrame const* picture_chain::run(AVFrame const& frame) {
    libavfilter_api const& api = chain_api();
    frame_ptr given{av_frame_clone(&frame)};
    if (!given) throw std::bad_alloc{};
    if (built_.transfer == AVCOL_TRC_SMPTE2084) {
        // tonemap reads each picture's peak from its content light level first: the one held by the
        // stream or measured goes there, on the chain's own reference to the picture.
        double peak = peak_for(frame, built_);
        av_frame_remove_side_data(given.get(), AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
        AVFrameSideData* light =
            av_frame_new_side_data(given.get(), AV_FRAME_DATA_CONTENT_LIGHT_LEVEL, sizeof(AVContentLightMetadata));
        if (!light) throw std::bad_alloc{};
        auto* level = reinterpret_cast<AVContentLightMetadata*>(light->data);
        *level = {};
        level->MaxCLL = static_cast<unsigned>(std::lround(peak * nominal_peak));
    }
    check(api.buffersrc_add_frame_flags(source_, given.get(), 0));
    av_frame_unref(out_.get());
    check(api.buffersink_get_frame(sink_, out_.get()));
    return out_.get();
}

AVFrame const& picture_chain::prepare(AVFrame const& frame) {
    if (!needed(frame)) return frame;
    kind wanted = kind_of(frame);
    if (has_failed_ && wanted == failed_) return frame;
    try {
        if (!graph_ || !(wanted == built_)) build(wanted);
        return *run(frame);
    } catch (hresult_error const& error) {
        // swscale shows these pictures from now on; the graph is tried again for pictures of another kind.
        // Said once through libav's log, which QUILLMARK_AV_LOG shows.
        av_log(nullptr, AV_LOG_WARNING, "%s Shown without it.\n", error.what());
        reset();
        has_failed_ = true;
        failed_ = wanted;
        return frame;
    }
}

}  // namespace quillmark
