#include "platform/media/paced_audio_sink.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform::media {

namespace {
using namespace std::chrono_literals;
constexpr auto step = 10ms;
}  // namespace

paced_audio_sink::paced_audio_sink(listener listening, std::shared_ptr<time_source> time, std::int64_t latency)
    : listening_{std::move(listening)}, time_{std::move(time)}, latency_{std::max<std::int64_t>(0, latency)} {}

paced_audio_sink::~paced_audio_sink() { close(); }

AudioStreamInfo paced_audio_sink::open(AudioStreamInfo const& format) {
    {
        std::lock_guard lock{mutex_};
        format_ = format;
        closing_ = false;
        lookedAt_ = time_->now();
        carry_ = 0;
    }
    if (listening_.opened) listening_.opened(format);
    if (format.sampleRate <= 0) return format;
    // A steady time is followed by a thread of the sink's; a time moved by hand says when it moved.
    watching_ = time_->watch([this] {
        std::unique_lock lock{mutex_};
        play_until_now();
        tell_heard(lock);
    });
    if (!watching_ && !pacer_.joinable()) pacer_ = std::thread{[this] { pace(); }};
    return format;
}

std::int32_t paced_audio_sink::free_frames() {
    std::lock_guard lock{mutex_};
    return std::max<std::int32_t>(0, std::max(1, format_.sampleRate) - buffered_);  // one second
}

void paced_audio_sink::write(float const* samples, std::int32_t frames) {
    if (frames <= 0) return;
    std::unique_lock lock{mutex_};
    play_until_now();
    if (buffered_ == 0) carry_ = 0;  // the device had run dry: these begin afresh
    buffered_ += frames;
    if (listening_.heard)
        buffer_.insert(buffer_.end(), samples, samples + static_cast<std::size_t>(frames) * channels());
    tell_heard(lock);
    lock.unlock();
    tick_.notify_all();  // a pacer asleep on a dry buffer plays again
}

std::int32_t paced_audio_sink::buffered_frames() {
    std::unique_lock lock{mutex_};
    play_until_now();
    std::int32_t frames = buffered_;
    tell_heard(lock);
    return frames;
}

std::int64_t paced_audio_sink::delay() {
    std::unique_lock lock{mutex_};
    play_until_now();
    std::int64_t held = 0;
    if (format_.sampleRate > 0)
        held =
            std::max<std::int64_t>(0, (static_cast<std::int64_t>(buffered_) * 1'000'000 - carry_) / format_.sampleRate);
    tell_heard(lock);
    return held + latency_;
}

void paced_audio_sink::pause(bool paused) {
    std::unique_lock lock{mutex_};
    play_until_now();
    paused_ = paused;
    tell_heard(lock);
    lock.unlock();
    tick_.notify_all();
}

void paced_audio_sink::flush() {
    std::lock_guard lock{mutex_};
    buffer_.clear();
    buffered_ = 0;
    carry_ = 0;
    lookedAt_ = time_->now();
}

void paced_audio_sink::volume(double gain) {
    std::lock_guard lock{mutex_};
    gain_ = gain;
}

void paced_audio_sink::close() {
    watching_.reset();  // before the lock: a watcher being called takes it
    {
        std::lock_guard lock{mutex_};
        closing_ = true;
    }
    tick_.notify_all();
    if (pacer_.joinable()) pacer_.join();
}

std::size_t paced_audio_sink::channels() const { return static_cast<std::size_t>(std::max(1, format_.channels)); }

void paced_audio_sink::play_until_now() {
    std::int64_t now = time_->now();
    std::int64_t passed = std::max<std::int64_t>(0, now - lookedAt_);
    lookedAt_ = now;
    if (paused_ || format_.sampleRate <= 0) return;
    std::int64_t played = passed * format_.sampleRate + carry_;
    auto frames = static_cast<std::int32_t>(std::min<std::int64_t>(played / 1'000'000, buffered_));
    // What runs dry plays silence: no debt is kept for it.
    carry_ = frames < buffered_ ? played % 1'000'000 : 0;
    if (frames <= 0) return;
    buffered_ -= frames;
    if (!listening_.heard) return;
    auto count = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(frames) * channels());
    unheard_.push_back(
        {{buffer_.begin(), buffer_.begin() + count}, frames, static_cast<std::int32_t>(channels()), gain_});
    buffer_.erase(buffer_.begin(), buffer_.begin() + count);
}

// One thread tells at a time, everything in the order it was taken; a thread that took some while
// another was telling waits until that one has told it too.
void paced_audio_sink::tell_heard(std::unique_lock<std::mutex>& lock) {
    told_.wait(lock, [&] { return !telling_; });
    if (unheard_.empty()) return;
    telling_ = true;
    while (!unheard_.empty()) {
        heard_chunk chunk = std::move(unheard_.front());
        unheard_.pop_front();
        lock.unlock();
        listening_.heard(chunk.samples.data(), chunk.frames, chunk.channels, chunk.gain);
        lock.lock();
    }
    telling_ = false;
    told_.notify_all();
}

// Plays what is buffered at the pace of real time; paused or run dry it sleeps until told otherwise,
// so that a paused player costs nothing.
void paced_audio_sink::pace() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock{mutex_};
    while (!closing_) {
        if (paused_ || buffered_ == 0) {
            tick_.wait(lock, [&] { return closing_ || (!paused_ && buffered_ > 0); });
            next = std::chrono::steady_clock::now();
            continue;
        }
        next += step;
        tick_.wait_until(lock, next, [&] { return closing_; });
        if (closing_) break;
        play_until_now();
        tell_heard(lock);
    }
}

}  // namespace platform::media
