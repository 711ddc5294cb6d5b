/*
 * Supplies the player's sound output and remembers the size of the area pictures are drawn in.
 * Each open picks an underlying sink, and the other audio calls are forwarded to it under one
 * mutex; with no sink open they do nothing or answer 0. The area size is a separate pair of
 * numbers, stored by one call and read back by another.
 */
#include "platform/desktop/desktop_media.h"

#include "platform/desktop/sdl_audio_sink.h"
#include "platform/media/paced_audio_sink.h"

namespace platform::desktop {

namespace {

// Plays through SDL's device when one opens, else without sound at the pace of real time, so that
// pictures keep their clock either way.
class desktop_audio_sink final : public media::audio_sink {
public:
    ~desktop_audio_sink() override { close(); }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        // Called before the lock is taken: close() locks the same mutex, which is not recursive.
        close();
        std::lock_guard lock{mutex_};
        media::AudioStreamInfo granted;
        active_ = open_sdl_audio_sink(format, gain_, granted);
        if (active_) return granted;
        active_ = std::make_unique<media::paced_audio_sink>();
        active_->volume(gain_);
        return active_->open(format);
    }
    std::int32_t free_frames() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->free_frames() : 0;
    }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        if (active_) active_->write(samples, frames);
    }
    std::int32_t buffered_frames() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->buffered_frames() : 0;
    }
    std::int64_t delay() override {
        std::lock_guard lock{mutex_};
        return active_ ? active_->delay() : 0;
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
        // Kept even with no sink open: a gain of 0.5 set before open() goes to whichever sink
        // opens next, and close() does not reset it.
        gain_ = gain;
        if (active_) active_->volume(gain);
    }
    void close() override {
        std::lock_guard lock{mutex_};
        // Under the lock, so no forwarded call is still using the sink when it is destroyed. A
        // repeated close finds null and does nothing.
        if (active_) active_->close();
        active_.reset();
    }

private:
    // The engine's thread plays while the UI thread sets the volume or stops.
    std::mutex mutex_;
    double gain_ = 1;
    std::unique_ptr<media::audio_sink> active_;
};

}  // namespace

std::unique_ptr<media::audio_sink> desktop_output::create_audio_sink() {
    return std::make_unique<desktop_audio_sink>();
}

void desktop_output::preferred_size(std::int32_t& width, std::int32_t& height) {
    // One lock covers both numbers: a change from 800x450 to 1280x720 is never read as 1280x450.
    std::lock_guard lock{mutex_};
    width = width_;
    height = height_;
}

void desktop_output::area_size(std::int32_t width, std::int32_t height) {
    std::lock_guard lock{mutex_};
    width_ = width;
    height_ = height;
}

}  // namespace platform::desktop
