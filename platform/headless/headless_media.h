#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/media/media_sinks.h"

// Media output without a display or a sound device: pictures and samples are counted and summed, and
// audio is consumed at the pace of real time, or at once in fast mode.
namespace platform::headless {

class media_output {
public:
    // Playback as fast as decoding allows. Applies to media elements given a source afterwards.
    void fast(bool value) noexcept { fast_.store(value); }
    bool fast() const noexcept { return fast_.load(); }
    // Whether presented pictures are summed into pictureChecksum; off by default, as summing every
    // byte of large pictures costs more than decoding them.
    void checksums(bool value) noexcept { checksums_.store(value); }
    // The pixel size of the area pictures are shown in, as a window's video sink answers it; 0 by 0
    // (the default, and after reset) takes the media's own size. Read whenever a sink is asked.
    void area(std::int32_t width, std::int32_t height) noexcept {
        areaWidth_.store(width);
        areaHeight_.store(height);
    }
    void area_size(std::int32_t& width, std::int32_t& height) const noexcept {
        width = areaWidth_.load();
        height = areaHeight_.load();
    }

    struct totals {
        std::uint64_t pictures = 0;         // presented
        std::uint64_t pictureChecksum = 0;  // over every presented picture's bytes, in order
        std::int32_t lastWidth = 0, lastHeight = 0;
        std::int64_t lastPictureTime = -1;
        std::int64_t audioFrames = 0;       // played
        double audioPeak = 0;               // the loudest sample played, after the volume
        std::int32_t audioSampleRate = 0, audioChannels = 0;
        std::uint64_t clears = 0;
    };
    totals read() const;
    void reset();

    // Called by the sinks.
    void picture(media::SampleInfo const& info, std::uint8_t const* data, std::size_t size);
    void cleared();
    void audio_played(float const* samples, std::int64_t frames, std::int32_t channels, double gain);
    void audio_format(std::int32_t sampleRate, std::int32_t channels);

private:
    std::atomic<bool> fast_{false};
    std::atomic<bool> checksums_{false};
    std::atomic<std::int32_t> areaWidth_{0}, areaHeight_{0};
    mutable std::mutex mutex_;
    totals totals_;
};

media_output& media();

}  // namespace platform::headless
