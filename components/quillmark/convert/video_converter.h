#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "components/quillmark/convert/picture_chain.h"
#include "components/quillmark/convert/picture_colour.h"
#include "components/quillmark/convert/picture_orientation.h"
#include "components/quillmark/convert/sample.h"
#include "components/quillmark/libav/libav.h"

namespace quillmark {

// The size a picture is shown at: the coded size stretched by its sample aspect ratio, turned by its
// rotation.
void display_size(int coded_width, int coded_height, AVRational sample_aspect, int rotation, int& width,
                  int& height) noexcept;

// Turns decoded pictures into upright BGRA pictures of the size asked: swscale for the pixel format
// and the size, then a turn (and a mirror) of the BGRA picture for a stream shown otherwise than coded.
//
// An 8-bit 4:2:0 picture of another size is scaled in its own format first and then converted at its
// new size: swscale scales planar YUV and converts same-sized 4:2:0 to BGRA with SIMD, but scales
// straight into BGRA through plain C. 1080p to 720p costs half as much that way (1.2 against 2.6 ms
// of CPU a picture on two threads), for chroma halved vertically at the new size as at the old.
//
// Such a picture waits at its new size in its own format, under half the bytes of BGRA, in the
// component's queue and in the player's alike, and becomes BGRA when its bytes are first asked for.
class video_converter {
public:
    // `scaling_threads`: how many threads swscale may cut a picture among; 0 for as the cores allow.
    explicit video_converter(picture_orientation orientation, unsigned scaling_threads = 0) noexcept
        : orientation_{orientation} {
        resizer_.threads = to_bgra_.threads = stage_->to_bgra.threads = scaling_threads;
    }
    video_converter(video_converter const&) = delete;
    video_converter& operator=(video_converter const&) = delete;
    ~video_converter();

    // The picture at width x height (0: the display size, the other side following the display shape).
    // Null when swscale cannot read the frame's pixel format.
    com_ptr<media_sample> convert(AVFrame const& frame, AVRational sample_aspect, std::int32_t width,
                                  std::int32_t height, std::int64_t time, std::int64_t duration);

    // After a seek: the pictures held on the way are forgotten.
    void flush() noexcept { chain_.flush(); }

private:
    // One swscale context, made again when the sizes or formats asked of it change.
    class scaler {
    public:
        scaler() = default;
        scaler(scaler const&) = delete;
        scaler& operator=(scaler const&) = delete;
        ~scaler();
        // Null when swscale cannot convert between these. Into BGRA, the picture's numbers are read
        // with its colour's matrix and range.
        SwsContext* get(int in_width, int in_height, int in_format, int out_width, int out_height, int out_format,
                        picture_colour colour = {});

        unsigned threads = 0;  // 0: as the cores allow

    private:
        SwsContext* context_ = nullptr;
        int in_width_ = 0, in_height_ = 0, in_format_ = -1, out_width_ = 0, out_height_ = 0, out_format_ = -1;
        picture_colour colour_;
    };

    // Whether `frame` is scaled in its own format before it becomes BGRA of this size.
    static bool resized_first(AVFrame const& frame, int width, int height) noexcept;
    // Scales `frame` into the BGRA rows at `target`, `stride` bytes apart; false when swscale cannot.
    bool scale_into(AVFrame const& frame, picture_colour colour, int width, int height, std::uint8_t* target,
                    std::size_t stride);
    // `frame` at width x height in its own format, in one of the frames kept for that once their
    // samples let go of them; null when swscale cannot.
    AVFrame* resized(AVFrame const& frame, int width, int height);
    // The picture `frame` resized in its own format, to become BGRA of `stride` bytes a row when finished.
    com_ptr<media_sample> resized_sample(AVFrame const& frame, picture_colour colour, SampleInfo const& info,
                                         int width, int height, std::size_t stride, std::size_t size);

    // The same-sized conversion to BGRA of pictures resized ahead, done as their samples are finished
    // on whichever thread asks for their bytes, and shared with the samples still waiting for it.
    struct bgra_stage {
        std::mutex mutex;
        scaler to_bgra;
    };

    picture_orientation orientation_;
    picture_chain chain_;  // deep-colour, wide-gamut and HDR pictures into 8-bit RGB first
    scaler resizer_;  // a 4:2:0 picture to its new size, in its own format
    scaler to_bgra_;
    std::shared_ptr<bgra_stage> stage_ = std::make_shared<bgra_stage>();
    std::array<int, 3> staged_{};     // the width, height and format the stage was last set up for
    picture_colour stagedColour_;     // and the colour
    std::vector<frame_ptr> resized_;  // pictures at their new size; those only this holds are free
    std::shared_ptr<picture_pool> pool_ = std::make_shared<picture_pool>();  // the pictures' bytes
    std::unique_ptr<std::uint8_t[]> turning_;  // the scaled picture before its turn
    std::size_t turning_size_ = 0;
};

}  // namespace quillmark
