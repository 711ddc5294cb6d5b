/*
 * Works out which swscale matrix and which number range a decoded picture is read with. The
 * stream's own tag decides the matrix where swscale has one for it; otherwise the picture's size
 * does.
 */
#include "components/quillmark/convert/picture_colour.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace quillmark {

namespace {

bool is_yuvj(int format) noexcept {
    switch (format) {
        case AV_PIX_FMT_YUVJ411P:
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ444P: return true;
        default: return false;
    }
}

// Either bound is enough: 960x720 is BT.709 by its height, while 1024x576 stays BT.601 because 576
// itself is not over the limit.
int untagged_matrix(AVFrame const& frame) noexcept {
    return frame.width >= 1280 || frame.height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

}  // namespace

picture_colour colour_of(AVFrame const& frame) noexcept {
    picture_colour colour;
    switch (frame.colorspace) {
        case AVCOL_SPC_BT709: colour.matrix = SWS_CS_ITU709; break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: colour.matrix = SWS_CS_ITU601; break;
        // swscale has one BT.2020 matrix; constant-luminance pictures are all but unheard of.
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: colour.matrix = SWS_CS_BT2020; break;
        case AVCOL_SPC_SMPTE240M: colour.matrix = SWS_CS_SMPTE240M; break;
        case AVCOL_SPC_FCC: colour.matrix = SWS_CS_FCC; break;
        default: colour.matrix = untagged_matrix(frame); break;
    }
    // An untagged range counts as limited unless the format is a yuvj one.
    colour.full_range = frame.color_range == AVCOL_RANGE_JPEG || is_yuvj(frame.format);
    return colour;
}

}  // namespace quillmark
