#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/media_output.h"

// Media output without a display or a sound device: what plays is recorded. Sound is taken at the
// pace of its time (the steady clock, or a test's) or at once in fast mode, and pictures as they come
// due, as a screen refreshing a hundred times a second would take them.
namespace platform::headless {

class recorded_media {
public:
    // Playback as fast as decoding allows. Applies to media elements given a source afterwards.
    void fast(bool value) noexcept { fast_.store(value); }
    bool fast() const noexcept { return fast_.load(); }
    // Whether presented pictures are summed into pictureChecksum; off by default, as summing every
    // byte of large pictures costs more than decoding them.
    void checksums(bool value) noexcept { checksums_.store(value); }
    // The pixel size of the area pictures are shown in, as a window's area answers it; 0 by 0 (the
    // default, and after reset) takes the media's own size. Read whenever the engine asks.
    void area(std::int32_t width, std::int32_t height) noexcept {
        areaWidth_.store(width);
        areaHeight_.store(height);
    }
    void area_size(std::int32_t& width, std::int32_t& height) const noexcept {
        width = areaWidth_.load();
        height = areaHeight_.load();
    }
    // The time outputs made from now on follow (null, the default and after reset: the steady
    // clock), and the latency of the sound device they stand for, in microseconds.
    void time(std::shared_ptr<media::time_source> value);
    void audio_latency(std::int64_t microseconds) noexcept { latency_.store(microseconds); }

    // An output that plays into this recording, for a media element to play through.
    std::shared_ptr<media::media_output> output();

    struct shown_picture {
        std::int64_t time = 0;     // the picture's own, in the media
        std::int64_t shownAt = 0;  // on the output's time source
    };
    struct totals {
        std::uint64_t pictures = 0;         // shown
        std::uint64_t pictureChecksum = 0;  // over every shown picture's bytes, in order
        std::int32_t lastWidth = 0, lastHeight = 0;
        std::int64_t lastPictureTime = -1;
        std::vector<shown_picture> shown;
        std::int64_t audioFrames = 0;       // played
        double audioPeak = 0;               // the loudest sample played, after the volume
        std::int32_t audioSampleRate = 0, audioChannels = 0;
        std::uint64_t clears = 0;
    };
    totals read() const;
    void reset();

    // Called by the outputs.
    void picture(media::SampleInfo const& info, std::uint8_t const* data, std::size_t size, std::int64_t shownAt);
    void cleared();
    void audio_played(float const* samples, std::int64_t frames, std::int32_t channels, double gain);
    void audio_format(std::int32_t sampleRate, std::int32_t channels);
    std::shared_ptr<media::time_source> time() const;
    std::int64_t audio_latency() const noexcept { return latency_.load(); }

private:
    std::atomic<bool> fast_{false};
    std::atomic<bool> checksums_{false};
    std::atomic<std::int32_t> areaWidth_{0}, areaHeight_{0};
    std::atomic<std::int64_t> latency_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<media::time_source> time_;
    totals totals_;
};

recorded_media& media();

}  // namespace platform::headless
