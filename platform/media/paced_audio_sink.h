#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/media_output.h"

namespace platform::media {

// An audio sink without a device: it takes samples from its buffer as the time goes, as a sound card
// would play them, so that the playback clock runs in real time, or with a test's time. It holds up
// to a second and hears what it takes `latency` later, as a device with that latency would. Whoever
// listens hears of the format it opens with and of what it takes, with the volume it had then, in the
// order it was taken: on whichever thread took it (the playback thread, the sink's pacing thread, or
// the one that moved a time moved by hand), with no lock of the sink's held, and before the call that
// took it returns.
class paced_audio_sink final : public audio_sink {
public:
    struct listener {
        std::function<void(AudioStreamInfo const& format)> opened;
        std::function<void(float const* samples, std::int64_t frames, std::int32_t channels, double gain)> heard;
    };

    explicit paced_audio_sink(listener listening = {}, std::shared_ptr<time_source> time = steady_time(),
                              std::int64_t latency = 0);
    ~paced_audio_sink() override;

    AudioStreamInfo open(AudioStreamInfo const& format) override;
    std::int32_t free_frames() override;
    void write(float const* samples, std::int32_t frames) override;
    std::int32_t buffered_frames() override;
    std::int64_t delay() override;
    void pause(bool paused) override;
    void flush() override;
    void volume(double gain) override;
    void close() override;

private:
    std::size_t channels() const;
    // Takes what the time that passed since the last look has played, for the listener to hear.
    void play_until_now();
    // Tells the listener what was taken, with the lock let go while it listens.
    void tell_heard(std::unique_lock<std::mutex>& lock);
    void pace();

    struct heard_chunk {
        std::vector<float> samples;  // interleaved
        std::int64_t frames;
        std::int32_t channels;
        double gain;
    };

    listener listening_;
    std::shared_ptr<time_source> time_;
    std::int64_t const latency_;
    std::mutex mutex_;
    std::condition_variable tick_;
    AudioStreamInfo format_;
    std::deque<float> buffer_;   // interleaved; only kept when someone listens
    std::int32_t buffered_ = 0;  // frames
    std::int64_t lookedAt_ = 0;  // the time that has been played up to
    std::int64_t carry_ = 0;     // frame-microseconds played short of a whole frame
    bool paused_ = false;
    bool closing_ = false;
    double gain_ = 1;
    std::deque<heard_chunk> unheard_;  // taken, not yet told
    bool telling_ = false;             // a thread is telling the listener what was taken
    std::condition_variable told_;     // it has told everything
    std::thread pacer_;
    std::shared_ptr<void> watching_;  // a time moved by hand plays when it moves
};

}  // namespace platform::media
