#include "platform/headless/headless_media.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

namespace platform::headless {

namespace {

using namespace std::chrono_literals;

std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t const* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

// Consumes its buffer on a pacing thread at the rate of the format, or at once in fast mode.
class counting_audio_sink final : public media::audio_sink {
public:
    explicit counting_audio_sink(bool fast) : fast_{fast} {}
    ~counting_audio_sink() override { close(); }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        std::lock_guard lock{mutex_};
        format_ = format;
        media().audio_format(format.sampleRate, format.channels);
        if (!fast_ && !pacer_.joinable() && format.sampleRate > 0) pacer_ = std::thread{[this] { pace(); }};
        return format;
    }
    std::int32_t room() override {
        std::lock_guard lock{mutex_};
        std::size_t capacity = static_cast<std::size_t>(std::max(1, format_.sampleRate)) * channels();  // one second
        return fast_ ? 1 << 20 : static_cast<std::int32_t>((capacity - std::min(capacity, buffer_.size())) / channels());
    }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        if (fast_) {
            media().audio_played(samples, frames, channels(), gain_);
            played_ += frames;
            return;
        }
        buffer_.insert(buffer_.end(), samples, samples + static_cast<std::size_t>(frames) * channels());
    }
    std::int64_t played_frames() override {
        std::lock_guard lock{mutex_};
        return played_;
    }
    std::int32_t buffered_frames() override {
        std::lock_guard lock{mutex_};
        return static_cast<std::int32_t>(buffer_.size() / channels());
    }
    void pause(bool paused) override {
        std::lock_guard lock{mutex_};
        paused_ = paused;
    }
    void flush() override {
        std::lock_guard lock{mutex_};
        buffer_.clear();
        played_ = 0;
    }
    void volume(double gain) override {
        std::lock_guard lock{mutex_};
        gain_ = gain;
    }
    void close() override {
        {
            std::lock_guard lock{mutex_};
            closing_ = true;
        }
        tick_.notify_all();
        if (pacer_.joinable()) pacer_.join();
    }

private:
    std::size_t channels() const { return static_cast<std::size_t>(std::max(1, format_.channels)); }

    void pace() {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock{mutex_};
        while (!closing_) {
            next += 10ms;
            tick_.wait_until(lock, next, [&] { return closing_; });
            if (closing_ || paused_) continue;
            std::size_t frames = std::min(buffer_.size() / channels(), static_cast<std::size_t>(format_.sampleRate / 100));
            if (frames == 0) continue;
            std::vector<float> chunk(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(frames * channels()));
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(frames * channels()));
            played_ += static_cast<std::int64_t>(frames);
            media().audio_played(chunk.data(), static_cast<std::int64_t>(frames), static_cast<std::int32_t>(channels()), gain_);
        }
    }

    bool fast_;
    std::mutex mutex_;
    std::condition_variable tick_;
    media::AudioStreamInfo format_;
    std::deque<float> buffer_;
    std::int64_t played_ = 0;
    bool paused_ = false;
    bool closing_ = false;
    double gain_ = 1;
    std::thread pacer_;
};

class counting_video_sink final : public media::video_sink {
public:
    void preferred_size(std::int32_t& width, std::int32_t& height) override { media().area_size(width, height); }
    void present(media::IMediaStreamSample& frame, media::SampleInfo const& info) override {
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        if (foundation::failed(frame.GetData(&data, &size))) return;
        media().picture(info, data, size);
    }
    void clear() override { media().cleared(); }
};

class headless_sinks final : public media::media_sinks {
public:
    std::unique_ptr<media::audio_sink> create_audio_sink() override {
        return std::make_unique<counting_audio_sink>(media().fast());
    }
    std::unique_ptr<media::video_sink> create_video_sink() override { return std::make_unique<counting_video_sink>(); }
    bool fast() override { return media().fast(); }
};

}  // namespace

media_output::totals media_output::read() const {
    std::lock_guard lock{mutex_};
    return totals_;
}

void media_output::reset() {
    area(0, 0);
    std::lock_guard lock{mutex_};
    totals_ = {};
}

void media_output::picture(media::SampleInfo const& info, std::uint8_t const* data, std::size_t size) {
    std::lock_guard lock{mutex_};
    ++totals_.pictures;
    if (checksums_.load()) totals_.pictureChecksum = fnv1a(totals_.pictureChecksum ^ 0xCBF29CE484222325ull, data, size);
    totals_.lastWidth = info.width;
    totals_.lastHeight = info.height;
    totals_.lastPictureTime = info.timeMicroseconds;
}

void media_output::cleared() {
    std::lock_guard lock{mutex_};
    ++totals_.clears;
}

void media_output::audio_played(float const* samples, std::int64_t frames, std::int32_t channels, double gain) {
    double peak = 0;
    for (std::int64_t i = 0; i < frames * channels; ++i) peak = std::max(peak, std::abs(samples[i] * gain));
    std::lock_guard lock{mutex_};
    totals_.audioFrames += frames;
    totals_.audioPeak = std::max(totals_.audioPeak, peak);
}

void media_output::audio_format(std::int32_t sampleRate, std::int32_t channels) {
    std::lock_guard lock{mutex_};
    totals_.audioSampleRate = sampleRate;
    totals_.audioChannels = channels;
}

media_output& media() {
    static media_output instance;
    return instance;
}

}  // namespace platform::headless

namespace platform::media {
media_sinks& media_sinks::get() {
    static headless::headless_sinks sinks;
    return sinks;
}
}  // namespace platform::media
