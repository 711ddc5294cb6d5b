#pragma once

#include "components/quillmark/libav/libav.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace quillmark {

// Pictures that swscale alone would show wrongly, made into 8-bit RGB (planar, full range) by a
// libavfilter graph on the CPU before the converter turns them into BGRA:
// - more than 8 bits a sample (HEVC Main10, VP9 profile 2, AV1 10-bit, ProRes): reduced with zimg's
//   ordered dither, which swscale does not do into 32-bit RGB (a 10-bit ramp comes out of it in the
//   same wide steps as an 8-bit one);
// - primaries wider than BT.709's (BT.2020, DCI-P3, ...): converted to BT.709's in linear light;
// - PQ and HLG: tone-mapped to SDR with tonemap's Möbius curve (linear up to a knee, then rolling off
//   to the peak: Hable's darkened an HLG picture made from SDR to 124 of its 192 mean grey level, this
//   keeps 175), scaled by the brightest channel so hues stay, the peak taken from the stream's light
//   levels or, without them, measured from the pictures.
// Plain 8-bit SDR pictures in BT.709 or SD primaries pass by untouched: no graph, no copy.
//
// A graph is built for a picture's format, size and colour, and again when one of them changes. One
// that cannot be built or refuses a picture (libavfilter missing, a filter refusing the format) leaves
// pictures of that kind to swscale, which shows them as well as it can, until the kind changes.
class picture_chain {
public:
    picture_chain() = default;
    picture_chain(picture_chain const&) = delete;
    picture_chain& operator=(picture_chain const&) = delete;
    ~picture_chain();

    // Whether `frame` needs the chain at all.
    static bool needed(AVFrame const& frame) noexcept;

    // The picture as the converter should read it: `frame` itself, or the chain's RGB picture of it,
    // valid until the next call.
    AVFrame const& prepare(AVFrame const& frame);

    // After a seek: what the graph holds is forgotten, and so is the measured peak.
    void flush() noexcept;

    // What a graph is built for.
    struct kind {
        int width = 0, height = 0, format = -1;
        int matrix = 0, primaries = 0, transfer = 0;
        bool full_range = false;
        bool operator==(kind const&) const = default;
    };

private:
    void build(kind const& wanted);
    void reset() noexcept;
    AVFrame const* run(AVFrame const& frame);
    double peak_for(AVFrame const& frame, kind const& of);

    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    kind built_{};
    kind failed_{};
    bool has_failed_ = false;
    frame_ptr out_ = make_frame();
    double tagged_peak_ = 0;    // the stream's own, once a picture carried it
    double measured_peak_ = 0;  // smoothed over the pictures since the last flush
};

}  // namespace quillmark
