#pragma once

#include <cstdint>

#include "components/quillmark/convert/sample.h"

struct AVFrame;
struct SwrContext;

namespace quillmark {

// Turns decoded sound into interleaved 32-bit floats at the rate and channel count asked, through
// swresample. The resampler is rebuilt when the input or the output changes.
class audio_converter {
public:
    audio_converter() = default;
    audio_converter(audio_converter const&) = delete;
    audio_converter& operator=(audio_converter const&) = delete;
    ~audio_converter();

    // The frame at rate and channels (0: the frame's own); `time` is the frame's start. Null when the
    // resampler holds everything back for now or cannot take the frame's layout.
    com_ptr<media_sample> convert(AVFrame const& frame, std::int32_t rate, std::int32_t channels, std::int64_t time);
    // What the resampler still holds at the end of the stream; null when nothing.
    com_ptr<media_sample> drain();
    // Forgets what the resampler holds: the stream goes on from elsewhere.
    void reset() noexcept;

private:
    bool prepare(AVFrame const& frame, std::int32_t rate, std::int32_t channels);
    com_ptr<media_sample> take(std::uint8_t const* const* input, int input_frames, std::int64_t time);

    SwrContext* resampler_ = nullptr;
    // What the resampler was built for.
    int in_format_ = -1;
    int in_rate_ = 0;
    int in_channels_ = 0;
    std::uint64_t in_mask_ = 0;
    int out_rate_ = 0;
    int out_channels_ = 0;
    std::int64_t next_time_ = 0;  // where the sound held back by the resampler starts
};

}  // namespace quillmark
