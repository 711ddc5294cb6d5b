#pragma once

#include <cstdint>

#include "components/quillmark/libav/libav.h"

namespace quillmark {

// A bitmap subtitle's palette as the colours it stands for: 32-bit ARGB entries as libavcodec gives
// them, mended where its decoder read the stream's Y'CbCr with a matrix other than the one pictures
// of the canvas's size are read with (HD sizes, at least 1280 wide or over 576 high, BT.709; smaller
// ones BT.601).
//
// libavcodec 5.1's Blu-ray decoder reads palettes as BT.709 over 576 high, else as BT.601, which
// misses canvases 1280 wide or more but no higher; its DVB decoder reads every palette as BT.601, so
// a DVB palette on an HD canvas (one its display definition gives) is read again. DVD palettes come
// as RGB.
void mend_palette(AVCodecID codec, int decoder_width, int decoder_height, std::uint32_t* palette, int count) noexcept;

}  // namespace quillmark
