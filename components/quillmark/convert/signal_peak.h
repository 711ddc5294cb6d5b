#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace quillmark {

// The brightest light a PQ picture holds, in hundreds of cd/m² (the unit libavfilter's tonemap takes
// for its peak), read from the brightest of R', G' and B' over a sparse grid of the picture's pixels
// (every eighth chroma sample across and down: about 8000 in a 1080p picture). `matrix` is the
// picture's (a SWS_CS_* value). 0 for a picture that is not planar YUV.
double brightest_pq_light(AVFrame const& frame, int matrix, bool full_range) noexcept;

// The peak a picture's stream says it holds, in the same unit: its content light level's MaxCLL, else
// the mastering display's peak. 0 when the picture carries neither.
double tagged_peak(AVFrame const& frame) noexcept;

}  // namespace quillmark
