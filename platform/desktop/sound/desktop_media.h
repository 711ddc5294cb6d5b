#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/media/media_output.h"

namespace platform::desktop {

// Where a media element in the window plays: sound to SDL's device (or, where none opens, to nowhere
// at the pace of real time, so that pictures keep their clock), pictures into the queue its area takes
// from on each frame, decoded at the area's pixel size.
//
// Threads: the UI thread creates the sink and takes the queue as the engine starts, and reports the
// area's size; the engine's thread asks for the size, to have pictures decoded at it.
// The sink's own rules are with it (desktop_media.cpp).
class desktop_output final : public media::media_output {
public:
    std::unique_ptr<media::audio_sink> create_audio_sink() override;
    std::shared_ptr<media::picture_queue> pictures() override { return pictures_; }
    // The engine's thread (any thread may).
    void preferred_size(std::int32_t& width, std::int32_t& height) override;

    // UI thread: the area's size in device pixels.
    void area_size(std::int32_t width, std::int32_t height);

private:
    std::shared_ptr<media::picture_queue> pictures_ = std::make_shared<media::picture_queue>();
    std::mutex mutex_;
    std::int32_t width_ = 0, height_ = 0;
};

}  // namespace platform::desktop
