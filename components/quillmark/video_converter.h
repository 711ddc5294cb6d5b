#pragma once

#include <cstdint>
#include <memory>

#include "components/quillmark/sample.h"

struct AVFrame;
struct SwsContext;
struct AVRational;

namespace quillmark {

// The size a picture is shown at: the coded size stretched by its sample aspect ratio, turned by its
// rotation.
void display_size(int coded_width, int coded_height, AVRational sample_aspect, int rotation, int& width,
                  int& height) noexcept;

// Turns decoded pictures into upright BGRA pictures of the size asked: swscale for the pixel format
// and the size, then a quarter or half turn of the BGRA picture for a rotated stream.
class video_converter {
public:
    explicit video_converter(int rotation) noexcept : rotation_{rotation} {}
    video_converter(video_converter const&) = delete;
    video_converter& operator=(video_converter const&) = delete;
    ~video_converter();

    // The picture at width x height (0: the display size, the other side following the display shape).
    // Null when swscale cannot read the frame's pixel format.
    com_ptr<media_sample> convert(AVFrame const& frame, AVRational sample_aspect, std::int32_t width,
                                  std::int32_t height, std::int64_t time, std::int64_t duration);

private:
    // The scaler for these sizes and formats, made again when they change; null when swscale cannot.
    SwsContext* scaler_for(int in_width, int in_height, int in_format, int out_width, int out_height);

    int rotation_;
    SwsContext* scaler_ = nullptr;
    int scaler_in_width_ = 0, scaler_in_height_ = 0, scaler_in_format_ = -1, scaler_out_width_ = 0,
        scaler_out_height_ = 0;
    std::unique_ptr<std::uint8_t[]> turning_;  // the scaled picture before its turn
    std::size_t turning_size_ = 0;
};

}  // namespace quillmark
