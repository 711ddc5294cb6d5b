#include "components/quillmark/subtitles/bitmap_palette.h"

#include <algorithm>
#include <cmath>

namespace quillmark {

namespace {

bool high_definition(int width, int height) { return width >= 1280 || height > 576; }

// BT.601 luma weights, with which the decoder made RGB of the stream's numbers, and BT.709's.
constexpr double kr_601 = 0.299, kb_601 = 0.114;
constexpr double kr_709 = 0.2126, kb_709 = 0.0722;

std::uint32_t level(double value) { return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

// The colour BT.709 makes of the Y'CbCr that BT.601 made `argb` of. Both are limited range, so the
// range's scale cancels out and the numbers can be taken back and forth on RGB's own scale.
std::uint32_t as_709(std::uint32_t argb) {
    double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    double y = kr_601 * r + (1 - kr_601 - kb_601) * g + kb_601 * b;
    double cb = (b - y) / (2 * (1 - kb_601)), cr = (r - y) / (2 * (1 - kr_601));
    double r709 = y + 2 * (1 - kr_709) * cr, b709 = y + 2 * (1 - kb_709) * cb;
    double g709 = (y - kr_709 * r709 - kb_709 * b709) / (1 - kr_709 - kb_709);
    return (argb & 0xFF000000u) | level(r709) << 16 | level(g709) << 8 | level(b709);
}

}  // namespace

void mend_palette(AVCodecID codec, int decoder_width, int decoder_height, std::uint32_t* palette, int count) noexcept {
    // A DVB stream without a display definition is 720x576, by its standard. The Blu-ray decoder
    // goes by the height alone: a canvas wide enough but no higher than 576 it reads as BT.601.
    bool read_as_601 = codec == AV_CODEC_ID_DVB_SUBTITLE ||
                       (codec == AV_CODEC_ID_HDMV_PGS_SUBTITLE && decoder_height > 0 && decoder_height <= 576);
    if (!read_as_601 || !high_definition(decoder_width, decoder_height)) return;
    for (int i = 0; i < count; ++i) palette[i] = as_709(palette[i]);
}

}  // namespace quillmark
