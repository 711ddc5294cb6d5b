#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/media/media_sinks.h"

namespace platform::media {

// An audio sink without a device: a pacing thread takes its samples from the buffer a hundredth of
// a second at a time, as a sound card would play them, so the playback clock runs in real time. It
// holds up to a second. Whoever listens hears of the format it opens with and of what it "plays",
// with the volume it had then.
class paced_audio_sink final : public audio_sink {
public:
    struct listener {
        std::function<void(AudioStreamInfo const& format)> opened;
        std::function<void(float const* samples, std::int64_t frames, std::int32_t channels, double gain)> heard;
    };

    explicit paced_audio_sink(listener listening = {});
    ~paced_audio_sink() override;

    AudioStreamInfo open(AudioStreamInfo const& format) override;
    std::int32_t room() override;
    void write(float const* samples, std::int32_t frames) override;
    std::int64_t played_frames() override;
    std::int32_t buffered_frames() override;
    void pause(bool paused) override;
    void flush() override;
    void volume(double gain) override;
    void close() override;

private:
    std::size_t channels() const;
    void pace();

    listener listening_;
    std::mutex mutex_;
    std::condition_variable tick_;
    AudioStreamInfo format_;
    std::deque<float> buffer_;  // interleaved; only kept when someone listens
    std::int32_t buffered_ = 0;  // frames
    std::int64_t played_ = 0;
    bool paused_ = false;
    bool closing_ = false;
    double gain_ = 1;
    std::thread pacer_;
};

}  // namespace platform::media
