#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/media_sinks.h"

// Media output of the desktop for now: pictures are not drawn yet, and sound is consumed at the pace
// of real time without a sound device, so that playback keeps its clock. The window's video output
// and SDL sound replace these.
namespace platform::desktop {

namespace {

using namespace std::chrono_literals;

// Takes up to a second of samples and consumes them on a pacing thread, a hundredth of a second
// per step, as a sound device would play them.
class real_time_audio_sink final : public media::audio_sink {
public:
    ~real_time_audio_sink() override { close(); }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        std::lock_guard lock{mutex_};
        format_ = format;
        closing_ = false;
        if (!pacer_.joinable() && format.sampleRate > 0) pacer_ = std::thread{[this] { pace(); }};
        return format;
    }
    std::int32_t room() override {
        std::lock_guard lock{mutex_};
        return std::max<std::int32_t>(0, capacity() - buffered_);
    }
    void write(float const*, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        buffered_ += std::max<std::int32_t>(0, frames);
    }
    std::int64_t played_frames() override {
        std::lock_guard lock{mutex_};
        return played_;
    }
    std::int32_t buffered_frames() override {
        std::lock_guard lock{mutex_};
        return buffered_;
    }
    void pause(bool paused) override {
        std::lock_guard lock{mutex_};
        paused_ = paused;
    }
    void flush() override {
        std::lock_guard lock{mutex_};
        buffered_ = 0;
        played_ = 0;
    }
    void volume(double) override {}
    void close() override {
        {
            std::lock_guard lock{mutex_};
            closing_ = true;
        }
        tick_.notify_all();
        if (pacer_.joinable()) pacer_.join();
    }

private:
    std::int32_t capacity() const { return std::max(1, format_.sampleRate); }  // one second

    void pace() {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock{mutex_};
        while (!closing_) {
            next += 10ms;
            tick_.wait_until(lock, next, [&] { return closing_; });
            if (closing_ || paused_) continue;
            std::int32_t frames = std::min(buffered_, format_.sampleRate / 100);
            buffered_ -= frames;
            played_ += frames;
        }
    }

    std::mutex mutex_;
    std::condition_variable tick_;
    media::AudioStreamInfo format_;
    std::int32_t buffered_ = 0;
    std::int64_t played_ = 0;
    bool paused_ = false;
    bool closing_ = false;
    std::thread pacer_;
};

class video_output final : public media::video_sink {
public:
    void preferred_size(std::int32_t& width, std::int32_t& height) override { width = height = 0; }
    void present(media::IMediaStreamSample&, media::SampleInfo const&) override {}
    void clear() override {}
};

class desktop_sinks final : public media::media_sinks {
public:
    std::unique_ptr<media::audio_sink> create_audio_sink() override { return std::make_unique<real_time_audio_sink>(); }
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
