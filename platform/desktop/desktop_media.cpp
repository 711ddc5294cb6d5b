#include <memory>
#include <mutex>

#include "platform/desktop/sdl_audio_sink.h"
#include "platform/desktop/video_frame_slot.h"
#include "platform/media/media_sinks.h"
#include "platform/media/paced_audio_sink.h"

// Media output of the desktop: pictures go to the media element's area and sound to SDL's device.
namespace platform::desktop {

namespace {

// Plays through SDL's device when one opens, else without sound at the pace of real time, so that
// pictures keep their clock either way.
class desktop_audio_sink final : public media::audio_sink {
public:
    ~desktop_audio_sink() override { close(); }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        close();
        std::lock_guard lock{mutex_};
        media::AudioStreamInfo granted;
        active_ = open_sdl_audio_sink(format, gain_, granted);
        if (active_) return granted;
        active_ = std::make_unique<media::paced_audio_sink>();
        active_->volume(gain_);
        return active_->open(format);
    }
    std::int32_t room() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->room() : 0;
    }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        if (active_) active_->write(samples, frames);
    }
    std::int64_t played_frames() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->played_frames() : 0;
    }
    std::int32_t buffered_frames() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->buffered_frames() : 0;
    }
    void pause(bool paused) override {
        std::lock_guard lock{mutex_};
        if (active_) active_->pause(paused);
    }
    void flush() override {
        std::lock_guard lock{mutex_};
        if (active_) active_->flush();
    }
    void volume(double gain) override {
        std::lock_guard lock{mutex_};
        gain_ = gain;
        if (active_) active_->volume(gain);
    }
    void close() override {
        std::lock_guard lock{mutex_};
        if (active_) active_->close();
        active_.reset();
    }

private:
    // The engine's thread plays while the UI thread sets the volume or stops.
    std::mutex mutex_;
    double gain_ = 1;
    std::unique_ptr<media::audio_sink> active_;
};

// Leaves each due picture in the media element's slot, where the area picks it up on its next frame;
// pictures are asked for at the area's pixel size.
class video_output final : public media::video_sink {
public:
    void preferred_size(std::int32_t& width, std::int32_t& height) override {
        if (slot_) {
            slot_->size(width, height);
        } else {
            width = height = 0;
        }
    }
    void present(media::IMediaStreamSample& frame, media::SampleInfo const& info) override {
        if (slot_) slot_->put(foundation::com_ptr<media::IMediaStreamSample>{&frame}, info);
    }
    void clear() override {
        if (slot_) slot_->clear();
    }

private:
    std::shared_ptr<video_frame_slot> slot_ = video_frame_slot::current();
};

class desktop_sinks final : public media::media_sinks {
public:
    std::unique_ptr<media::audio_sink> create_audio_sink() override { return std::make_unique<desktop_audio_sink>(); }
    std::unique_ptr<media::video_sink> create_video_sink() override { return std::make_unique<video_output>(); }
    bool fast() override { return false; }
};

}  // namespace

}  // namespace platform::desktop

namespace platform::media {
media_sinks& media_sinks::get() {
    static desktop::desktop_sinks sinks;
    return sinks;
}
}  // namespace platform::media
