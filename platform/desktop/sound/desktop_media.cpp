#include "platform/desktop/sound/desktop_media.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/desktop/sound/sdl_audio_sink.h"
#include "platform/media/paced_audio_sink.h"

namespace platform::desktop {

namespace {

// Plays through SDL's device when one opens, else without sound at the pace of real time, so that
// pictures keep their clock either way.
//
// The engine's thread opens, writes, pauses and asks; the UI thread sets the volume and, once the
// engine's thread has ended, closes. No lock is held while a sink is called: opening a device takes
// a while (the UI thread's volume does not wait for it), and closing one, or resting and waking it
// on a pause, waits for SDL's callback. Each call takes its own reference to the sink it calls, and
// a sink closes when the last reference to it goes.
class desktop_audio_sink final : public media::audio_sink {
public:
    ~desktop_audio_sink() override { close(); }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        close();
        double gain = 0;
        std::uint64_t opening = 0;
        {
            std::lock_guard lock{mutex_};
            gain = gain_;
            opening = opening_ = ++generation_;
            pausedWhileOpening_.reset();
        }
        media::AudioStreamInfo granted;
        std::shared_ptr<media::audio_sink> opened = closing_when_dropped(open_sdl_audio_sink(format, gain, granted));
        if (!opened) {
            opened = closing_when_dropped(std::make_unique<media::paced_audio_sink>());
            opened->volume(gain);
            granted = opened->open(format);
        }
        // What came while the sink opened: a close wins over this open (the sink goes, unused); a
        // volume or a pause applies to the new sink before anyone else can call it.
        for (;;) {
            std::optional<bool> paused;
            {
                std::lock_guard lock{mutex_};
                if (generation_ != opening) return granted;
                if (gain_ == gain && !pausedWhileOpening_) {
                    active_ = std::move(opened);
                    opening_ = 0;
                    return granted;
                }
                gain = gain_;
                paused = std::exchange(pausedWhileOpening_, std::nullopt);
            }
            opened->volume(gain);
            if (paused) opened->pause(*paused);
        }
    }
    std::int32_t free_frames() override {
        auto sink = active();
        return sink ? sink->free_frames() : 0;
    }
    void write(float const* samples, std::int32_t frames) override {
        if (auto sink = active()) sink->write(samples, frames);
    }
    std::int32_t buffered_frames() override {
        auto sink = active();
        return sink ? sink->buffered_frames() : 0;
    }
    std::int64_t delay() override {
        auto sink = active();
        return sink ? sink->delay() : 0;
    }
    void pause(bool paused) override {
        std::shared_ptr<media::audio_sink> sink;
        {
            std::lock_guard lock{mutex_};
            if (opening_) pausedWhileOpening_ = paused;
            sink = active_;
        }
        if (sink) sink->pause(paused);
    }
    void flush() override {
        if (auto sink = active()) sink->flush();
    }
    void volume(double gain) override {
        std::shared_ptr<media::audio_sink> sink;
        {
            std::lock_guard lock{mutex_};
            gain_ = gain;
            sink = active_;
        }
        if (sink) sink->volume(gain);
    }
    void close() override {
        std::shared_ptr<media::audio_sink> gone;
        {
            std::lock_guard lock{mutex_};
            gone = std::move(active_);
            ++generation_;  // a sink still opening goes when it has opened
            opening_ = 0;
        }
        // Closes here, with no lock held, unless a call still runs on it: then as that call returns.
    }

private:
    static std::shared_ptr<media::audio_sink> closing_when_dropped(std::unique_ptr<media::audio_sink> sink) {
        if (!sink) return nullptr;
        return {sink.release(), [](media::audio_sink* dropped) {
                    dropped->close();
                    delete dropped;
                }};
    }
    std::shared_ptr<media::audio_sink> active() {
        std::lock_guard lock{mutex_};
        return active_;
    }

    std::mutex mutex_;  // guards what follows; never held while a sink is called
    double gain_ = 1;
    std::shared_ptr<media::audio_sink> active_;
    std::uint64_t generation_ = 0;  // counts opens and closes
    std::uint64_t opening_ = 0;     // the generation of the open under way, 0 when none
    std::optional<bool> pausedWhileOpening_;
};

}  // namespace

std::unique_ptr<media::audio_sink> desktop_output::create_audio_sink() {
    return std::make_unique<desktop_audio_sink>();
}

void desktop_output::preferred_size(std::int32_t& width, std::int32_t& height) {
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
