#include "platform/headless/headless_media.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/media/paced_audio_sink.h"

namespace platform::headless {

namespace {

std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t const* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

// In fast mode: every sample counts as played the moment it is written.
class instant_audio_sink final : public media::audio_sink {
public:
    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        std::lock_guard lock{mutex_};
        channels_ = std::max(1, format.channels);
        media().audio_format(format.sampleRate, format.channels);
        return format;
    }
    std::int32_t room() override { return 1 << 20; }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        media().audio_played(samples, frames, channels_, gain_);
        played_ += frames;
    }
    std::int64_t played_frames() override {
        std::lock_guard lock{mutex_};
        return played_;
    }
    std::int32_t buffered_frames() override { return 0; }
    void pause(bool) override {}
    void flush() override {
        std::lock_guard lock{mutex_};
        played_ = 0;
    }
    void volume(double gain) override {
        std::lock_guard lock{mutex_};
        gain_ = gain;
    }
    void close() override {}

private:
    std::mutex mutex_;
    std::int32_t channels_ = 1;
    std::int64_t played_ = 0;
    double gain_ = 1;
};

// In real time: a paced sink whose playing is counted.
std::unique_ptr<media::audio_sink> counting_audio_sink() {
    return std::make_unique<media::paced_audio_sink>(media::paced_audio_sink::listener{
        .opened = [](media::AudioStreamInfo const& format) { media().audio_format(format.sampleRate, format.channels); },
        .heard = [](float const* samples, std::int64_t frames, std::int32_t channels,
                    double gain) { media().audio_played(samples, frames, channels, gain); },
    });
}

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
        if (media().fast()) return std::make_unique<instant_audio_sink>();
        return counting_audio_sink();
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
