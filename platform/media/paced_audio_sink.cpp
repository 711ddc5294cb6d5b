#include "platform/media/paced_audio_sink.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform::media {

namespace {
using namespace std::chrono_literals;
constexpr auto step = 10ms;
}  // namespace

paced_audio_sink::paced_audio_sink(listener listening) : listening_{std::move(listening)} {}

paced_audio_sink::~paced_audio_sink() { close(); }

AudioStreamInfo paced_audio_sink::open(AudioStreamInfo const& format) {
    std::lock_guard lock{mutex_};
    format_ = format;
    closing_ = false;
    if (listening_.opened) listening_.opened(format);
    if (!pacer_.joinable() && format.sampleRate > 0) pacer_ = std::thread{[this] { pace(); }};
    return format;
}

std::int32_t paced_audio_sink::room() {
    std::lock_guard lock{mutex_};
    return std::max<std::int32_t>(0, std::max(1, format_.sampleRate) - buffered_);  // one second
}

void paced_audio_sink::write(float const* samples, std::int32_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock{mutex_};
    buffered_ += frames;
    if (listening_.heard) buffer_.insert(buffer_.end(), samples, samples + static_cast<std::size_t>(frames) * channels());
}

std::int64_t paced_audio_sink::played_frames() {
    std::lock_guard lock{mutex_};
    return played_;
}

std::int32_t paced_audio_sink::buffered_frames() {
    std::lock_guard lock{mutex_};
    return buffered_;
}

void paced_audio_sink::pause(bool paused) {
    std::lock_guard lock{mutex_};
    paused_ = paused;
}

void paced_audio_sink::flush() {
    std::lock_guard lock{mutex_};
    buffer_.clear();
    buffered_ = 0;
    played_ = 0;
}

void paced_audio_sink::volume(double gain) {
    std::lock_guard lock{mutex_};
    gain_ = gain;
}

void paced_audio_sink::close() {
    {
        std::lock_guard lock{mutex_};
        closing_ = true;
    }
    tick_.notify_all();
    if (pacer_.joinable()) pacer_.join();
}

std::size_t paced_audio_sink::channels() const { return static_cast<std::size_t>(std::max(1, format_.channels)); }

void paced_audio_sink::pace() {
    auto next = std::chrono::steady_clock::now();
    std::vector<float> chunk;
    std::unique_lock lock{mutex_};
    while (!closing_) {
        next += step;
        tick_.wait_until(lock, next, [&] { return closing_; });
        if (closing_ || paused_) continue;
        std::int32_t frames = std::min(buffered_, format_.sampleRate / 100);
        if (frames == 0) continue;
        buffered_ -= frames;
        played_ += frames;
        if (!listening_.heard) continue;
        auto count = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(frames) * channels());
        chunk.assign(buffer_.begin(), buffer_.begin() + count);
        buffer_.erase(buffer_.begin(), buffer_.begin() + count);
        listening_.heard(chunk.data(), frames, static_cast<std::int32_t>(channels()), gain_);
    }
}

}  // namespace platform::media
