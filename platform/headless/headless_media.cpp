/*
 * Plays media into a recording instead of to a screen and a sound device. Each output passes the
 * pictures of its queue and the sound of its sink to one recorded_media, whose mutex guards the
 * totals because pictures can arrive from a refresh thread while others write or read. Pictures
 * are taken when pushed, when a watched time moves, or at each refresh. An output keeps the time
 * source it was made with, while fast mode is looked up again at every push.
 */
#include "platform/headless/headless_media.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <thread>

#include "platform/media/paced_audio_sink.h"

namespace platform::headless {

namespace {

using namespace std::chrono_literals;

// How often the pictures are looked at under the steady clock: a screen's refresh.
constexpr auto refresh = 10ms;

// Continues from the hash it is given, so a sum carried over several calls depends on the order of
// the bytes and of the calls.
std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t const* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

// In fast mode: every sample counts as played the moment it is written.
class instant_audio_sink final : public media::audio_sink {
public:
    explicit instant_audio_sink(recorded_media& recording) : recording_{recording} {}

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        std::lock_guard lock{mutex_};
        // write() passes this on to turn frames into a sample count, so a format that names no
        // channels counts as one here; the recording still gets the format as it came.
        channels_ = std::max(1, format.channels);
        recording_.audio_format(format.sampleRate, format.channels);
        return format;
    }
    // The room is the same at each call, since nothing written is held back: a writer has nothing
    // to wait for.
    std::int32_t free_frames() override { return 1 << 20; }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        recording_.audio_played(samples, frames, channels_, gain_);
    }
    std::int32_t buffered_frames() override { return 0; }
    std::int64_t delay() override { return 0; }
    void pause(bool) override {}
    void flush() override {}
    void volume(double gain) override {
        std::lock_guard lock{mutex_};
        // Applies to samples written from now on; those already recorded were measured with the
        // gain of their time.
        gain_ = gain;
    }
    void close() override {}

private:
    recorded_media& recording_;
    std::mutex mutex_;
    std::int32_t channels_ = 1;
    double gain_ = 1;
};

// Takes pictures as a screen would: when one is pushed (at once in fast mode, or when due), when a
// time moved by hand moves, and a hundred times a second under the steady clock.
class recording_output final : public media::media_output {
public:
    explicit recording_output(recorded_media& recording) : recording_{recording}, time_{recording.time()} {
        // In fast mode a pushed picture is taken whatever its time. Otherwise the queue is asked
        // what is due now, and an empty answer is ignored by show().
        pictures_->on_push([this](bool) {
            if (recording_.fast())
                show(pictures_->take_next());
            else
                show(pictures_->take(time_->now()));
        });
        watching_ = time_->watch([this] { show(pictures_->take(time_->now())); });
        // Without a watch nothing announces that time has moved, so a thread has to look at the
        // queue regularly. It starts last, when all it uses has been built.
        if (!watching_) refresher_ = std::thread{[this] { refresh_screen(); }};
    }
    ~recording_output() override {
        // The three ways into show() are cut before the members go: the watch, the thread, then
        // the push callback. The last matters because pictures() shares the queue, which can
        // outlive this output.
        watching_.reset();
        {
            // Set under the mutex so that the change cannot slip in between the thread's check of
            // quit_ and its sleep; the wake-up would then be missed and the join delayed by a
            // refresh.
            std::lock_guard lock{mutex_};
            quit_ = true;
        }
        wake_.notify_all();
        if (refresher_.joinable()) refresher_.join();
        pictures_->on_push(nullptr);
    }

    std::unique_ptr<media::audio_sink> create_audio_sink() override {
        if (recording_.fast()) return std::make_unique<instant_audio_sink>(recording_);
        // The listener's lambdas capture this reference and not the output, so they do not depend
        // on the output's lifetime.
        recorded_media& recording = recording_;
        return std::make_unique<media::paced_audio_sink>(
            media::paced_audio_sink::listener{
                .opened =
                    [&recording](media::AudioStreamInfo const& format) {
                        recording.audio_format(format.sampleRate, format.channels);
                    },
                .heard = [&recording](float const* samples, std::int64_t frames, std::int32_t channels,
                                      double gain) { recording.audio_played(samples, frames, channels, gain); },
            },
            time_, recording_.audio_latency());
    }
    std::shared_ptr<media::picture_queue> pictures() override { return pictures_; }
    void preferred_size(std::int32_t& width, std::int32_t& height) override { recording_.area_size(width, height); }
    std::shared_ptr<media::time_source> time() override { return time_; }
    bool fast() override { return recording_.fast(); }

private:
    void show(std::optional<media::picture_queue::change> const& change) {
        if (!change) return;
        if (change->cleared) {
            recording_.cleared();
            return;
        }
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        auto const& picture = change->picture;
        // A picture whose bytes cannot be read is not counted as shown.
        if (foundation::failed(picture.sample->GetData(&data, &size))) return;
        recording_.picture(picture.info, data, size, time_->now());
    }
    void refresh_screen() {
        std::unique_lock lock{mutex_};
        // A timeout yields false and means one more refresh; true means quit_ is set and ends the
        // loop.
        while (!wake_.wait_for(lock, refresh, [&] { return quit_; })) {
            // Released while a picture is recorded, so the destructor can set quit_ without
            // waiting for that.
            lock.unlock();
            show(pictures_->take(time_->now()));
            lock.lock();
        }
    }

    recorded_media& recording_;
    std::shared_ptr<media::time_source> time_;
    std::shared_ptr<media::picture_queue> pictures_ = std::make_shared<media::picture_queue>();
    std::shared_ptr<void> watching_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread refresher_;
};

}  // namespace

void recorded_media::time(std::shared_ptr<media::time_source> value) {
    std::lock_guard lock{mutex_};
    time_ = std::move(value);
}

std::shared_ptr<media::time_source> recorded_media::time() const {
    std::lock_guard lock{mutex_};
    return time_ ? time_ : media::steady_time();
}

// The output holds a plain reference to this recording, which must outlive it.
std::shared_ptr<media::media_output> recorded_media::output() { return std::make_shared<recording_output>(*this); }

recorded_media::totals recorded_media::read() const {
    std::lock_guard lock{mutex_};
    return totals_;
}

void recorded_media::reset() {
    // Fast mode and checksums keep their settings through a reset.
    area(0, 0);
    audio_latency(0);
    std::lock_guard lock{mutex_};
    time_ = nullptr;
    totals_ = {};
}

void recorded_media::picture(media::SampleInfo const& info, std::uint8_t const* data, std::size_t size,
                             std::int64_t shownAt) {
    std::lock_guard lock{mutex_};
    ++totals_.pictures;
    // The sum starts at 0, so the first picture begins from the constant itself, and each later
    // one from the sum so far mixed with it.
    if (checksums_.load()) totals_.pictureChecksum = fnv1a(totals_.pictureChecksum ^ 0xCBF29CE484222325ull, data, size);
    totals_.lastWidth = info.width;
    totals_.lastHeight = info.height;
    totals_.lastPictureTime = info.timeMicroseconds;
    totals_.shown.push_back({info.timeMicroseconds, shownAt});
}

void recorded_media::cleared() {
    std::lock_guard lock{mutex_};
    ++totals_.clears;
}

void recorded_media::audio_played(float const* samples, std::int64_t frames, std::int32_t channels, double gain) {
    double peak = 0;
    // Measured before the mutex is taken, so a long block does not hold up the pictures. 480
    // frames of 2 channels are 960 samples but add 480 to audioFrames; a sample of -0.5 at gain
    // 0.5 gives a peak of 0.25.
    for (std::int64_t i = 0; i < frames * channels; ++i) peak = std::max(peak, std::abs(samples[i] * gain));
    std::lock_guard lock{mutex_};
    totals_.audioFrames += frames;
    totals_.audioPeak = std::max(totals_.audioPeak, peak);
}

void recorded_media::audio_format(std::int32_t sampleRate, std::int32_t channels) {
    std::lock_guard lock{mutex_};
    totals_.audioSampleRate = sampleRate;
    totals_.audioChannels = channels;
}

recorded_media& media() {
    static recorded_media instance;
    return instance;
}

}  // namespace platform::headless
