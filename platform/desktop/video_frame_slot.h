#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/media/media_stream_source.h"

// Where the playback thread leaves the picture that is due and the UI thread picks it up on the frame
// clock. The media element's area also leaves its pixel size here, which the video sink answers as the
// size pictures should be decoded at. Shared between the sink and the presenter, so either may go first.
namespace platform::desktop {

class video_frame_slot {
public:
    struct picture {
        foundation::com_ptr<media::IMediaStreamSample> sample;  // null: nothing to show
        media::SampleInfo info;

        // The picture's BGRA rows when its bytes are whole and rows are whole 32-bit words; else null.
        std::uint8_t const* bytes() const;
    };

    // UI thread: the area's size in device pixels.
    void area_size(std::int32_t width, std::int32_t height);
    // Any thread.
    void size(std::int32_t& width, std::int32_t& height) const;
    void put(foundation::com_ptr<media::IMediaStreamSample> sample, media::SampleInfo const& info);
    void clear();
    // The latest picture when it changed since `seen`, which it updates.
    bool take(std::uint64_t& seen, picture& latest) const;

    // The area that shows pictures of sinks made from now on: the window has one media element.
    static void show_in(std::shared_ptr<video_frame_slot> const& slot);
    static std::shared_ptr<video_frame_slot> current();

private:
    mutable std::mutex mutex_;
    picture latest_;
    std::uint64_t generation_ = 0;
    std::int32_t width_ = 0, height_ = 0;
};

}  // namespace platform::desktop
