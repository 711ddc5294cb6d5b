/*
 * Finds a picture's peak light, in units of 100 cd/m², by measuring its pixels or by reading its
 * side data. Measuring undoes the YUV matrix at the points of a sparse grid, keeps the greatest
 * R', G' or B' as a PQ signal and turns only that one into light. Neither way keeps state or
 * changes the frame; both give 0 when they have nothing to go by, and a wholly black picture
 * measures 0 too.
 */
#include "components/quillmark/convert/signal_peak.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace quillmark {

namespace {

constexpr int sample_every = 8;  // chroma samples, across and down
constexpr double reference_white = 100;  // cd/m², tonemap's 1.0

// ST 2084's inverse: light in cd/m² of a PQ signal in [0, 1].
double pq_light(double signal) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    double p = std::pow(std::clamp(signal, 0.0, 1.0), 1 / m2);
    // The max keeps the base from going negative, which pow cannot raise to a fraction. Signal 0
    // gives 0; signal 1 gives 0.1640625 / 0.1640625, so 10000 cd/m².
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// The red and blue weights of a matrix's luma.
void luma_weights(int matrix, double& kr, double& kb) {
    switch (matrix) {
        case SWS_CS_ITU709: kr = 0.2126, kb = 0.0722; break;
        case SWS_CS_BT2020: kr = 0.2627, kb = 0.0593; break;
        case SWS_CS_SMPTE240M: kr = 0.212, kb = 0.087; break;
        case SWS_CS_FCC: kr = 0.30, kb = 0.11; break;
        default: kr = 0.299, kb = 0.114; break;
    }
}

// x and y count samples of the component's own plane, so chroma takes chroma coordinates. `wide`
// must be true for depths above 8, or the high byte is lost. The shift drops padding below the
// value: ten bits stored at the top of a word, 0xFFC0 >> 6, read as 1023.
unsigned sample_at(AVFrame const& frame, AVComponentDescriptor const& component, int x, int y, bool wide) {
    std::uint8_t const* row = frame.data[component.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[component.plane];
    std::uint8_t const* at = row + static_cast<std::ptrdiff_t>(x) * component.step + component.offset;
    unsigned value = *at;
    if (wide) {
        std::uint16_t word;
        std::memcpy(&word, at, 2);  // little-endian formats only reach here
        value = word;
    }
    return (value >> component.shift) & ((1u << component.depth) - 1);
}

}  // namespace

double brightest_pq_light(AVFrame const& frame, int matrix, bool full_range) noexcept {
    AVPixFmtDescriptor const* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || format->nb_components < 3 || (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE |
                                                                  AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT)))
        return 0;
    AVComponentDescriptor const& y = format->comp[0];
    AVComponentDescriptor const& cb = format->comp[1];
    AVComponentDescriptor const& cr = format->comp[2];
    int depth = y.depth;
    bool wide = depth > 8;
    double scale = static_cast<double>(1 << (depth - 8));
    // At 10 bits scale is 4, so limited range puts black at 64 and white at 64 + 876 = 940.
    double y_black = full_range ? 0 : 16 * scale, y_span = full_range ? (1 << depth) - 1 : 219 * scale;
    double c_zero = 128 * scale, c_span = full_range ? (1 << depth) - 1 : 224 * scale;
    double kr = 0, kb = 0;
    luma_weights(matrix, kr, kb);

    // Rounded up so that an odd last column counts: 1921 wide at half chroma gives 961, and column
    // 960 shifts back to luma 1920, still inside.
    int chroma_w = AV_CEIL_RSHIFT(frame.width, format->log2_chroma_w);
    int chroma_h = AV_CEIL_RSHIFT(frame.height, format->log2_chroma_h);
    double brightest = 0;
    for (int cy = 0; cy < chroma_h; cy += sample_every)
        for (int cx = 0; cx < chroma_w; cx += sample_every) {
            double luma = (sample_at(frame, y, cx << format->log2_chroma_w, cy << format->log2_chroma_h, wide) - y_black) / y_span;
            double blue_diff = (sample_at(frame, cb, cx, cy, wide) - c_zero) / c_span;
            double red_diff = (sample_at(frame, cr, cx, cy, wide) - c_zero) / c_span;
            double red = luma + 2 * (1 - kr) * red_diff;
            double blue = luma + 2 * (1 - kb) * blue_diff;
            // Luma is the weighted sum of the three, so green is what remains once red and blue
            // are taken out.
            double green = (luma - kr * red - kb * blue) / (1 - kr - kb);
            brightest = std::max({brightest, red, green, blue});
        }
    // PQ rises with its signal: the brightest signal is the brightest light.
    return pq_light(brightest) / reference_white;
}

double tagged_peak(AVFrame const& frame) noexcept {
    if (AVFrameSideData const* light = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        auto const* level = reinterpret_cast<AVContentLightMetadata const*>(light->data);
        // A MaxCLL of 0 counts as unknown and falls through to the mastering display; 1000 gives
        // 10.
        if (level->MaxCLL > 0) return level->MaxCLL / reference_white;
    }
    if (AVFrameSideData const* display = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        auto const* mastering = reinterpret_cast<AVMasteringDisplayMetadata const*>(display->data);
        if (mastering->has_luminance && mastering->max_luminance.num > 0 && mastering->max_luminance.den > 0)
            return av_q2d(mastering->max_luminance) / reference_white;
    }
    return 0;
}

}  // namespace quillmark
