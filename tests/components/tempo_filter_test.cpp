#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "components/quillmark/sound/tempo_filter.h"

// Sound played faster or slower keeps its pitch, and the filter's state follows seeks and changes.
namespace {

using quillmark::tempo_filter;

constexpr int chunk = 1024;

// `seconds` of interleaved sine, channel c at `tones[c]` Hz.
std::vector<float> tone(std::vector<double> const& tones, double seconds, int rate) {
    auto channels = tones.size();
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c)
            samples[i * channels + c] =
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * tones[c] * static_cast<double>(i) / rate));
    return samples;
}

// Pushes the sound in chunks, as the player's audio thread does.
void feed(tempo_filter& filter, std::vector<float> const& samples, int rate, int channels, double speed,
          std::vector<float>& out) {
    int frames = static_cast<int>(samples.size()) / channels;
    for (int at = 0; at < frames; at += chunk)
        filter.push(samples.data() + static_cast<std::size_t>(at) * channels, std::min(chunk, frames - at), rate,
                    channels, speed, out);
}

// The pitch of one channel between two frames, from its zero crossings.
double pitch(std::vector<float> const& out, int channels, int channel, int rate, std::size_t begin, std::size_t end) {
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        if ((out[(i - 1) * channels + channel] < 0) != (out[i * channels + channel] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(end - begin) / rate);
}

TEST(QuillmarkTempoFilter, ChangesLengthAndKeepsPitch) {
    constexpr int rate = 48'000;
    struct Case {
        double speed;
        double played_at;  // what the filter makes of it
    };
    for (auto [speed, played_at] : std::vector<Case>{{0.5, 0.5}, {1.25, 1.25}, {2.0, 2.0}, {0.25, 0.5}, {4.0, 2.0}}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", " << channels << " channels");
            // A second channel has a tone of its own: a mixed-up interleaving shows in either channel's pitch.
            std::vector<double> tones{440.0, 660.0};
            tones.resize(static_cast<std::size_t>(channels));
            tempo_filter filter;
            std::vector<float> out;
            feed(filter, tone(tones, 2.0, rate), rate, channels, speed, out);
            filter.drain(out);

            ASSERT_EQ(out.size() % static_cast<std::size_t>(channels), 0u);
            auto frames = out.size() / static_cast<std::size_t>(channels);
            EXPECT_NEAR(static_cast<double>(frames), 2.0 * rate / played_at, 0.03 * 2.0 * rate / played_at);
            for (int c = 0; c < channels; ++c)
                EXPECT_NEAR(pitch(out, channels, c, rate, frames / 4, frames * 3 / 4), tones[c], 0.02 * tones[c])
                    << "channel " << c;
        }
    }
}

TEST(QuillmarkTempoFilter, ResetForgetsTheSoundBeforeIt) {
    constexpr int rate = 48'000;
    constexpr double speed = 0.5;
    tempo_filter filter;
    std::vector<float> before;
    feed(filter, tone({440.0}, 0.5, rate), rate, 1, speed, before);
    ASSERT_FALSE(before.empty());  // the reset comes in the middle of sound
    filter.reset();

    std::vector<float> after;
    feed(filter, tone({880.0}, 1.0, rate), rate, 1, speed, after);
    filter.drain(after);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(static_cast<double>(after.size()), rate / speed, 0.03 * rate / speed);
    // What the filter held of the 440 Hz sound would come first.
    EXPECT_NEAR(pitch(after, 1, 0, rate, 0, rate / 10), 880.0, 0.02 * 880.0);
    EXPECT_NEAR(pitch(after, 1, 0, rate, 0, after.size()), 880.0, 0.02 * 880.0);
}

TEST(QuillmarkTempoFilter, GoesOnThroughAChangeOfSpeedRateOrChannels) {
    struct Part {
        int rate;
        int channels;
        double speed;
        double seconds;
    };
    struct Case {
        char const* change;
        Part first;
        Part second;
    };
    for (auto const& [change, first, second] : std::vector<Case>{
             {"speed", {48'000, 1, 0.5, 0.25}, {48'000, 1, 2.0, 1.0}},
             {"channels", {48'000, 1, 1.25, 0.25}, {48'000, 2, 1.25, 1.0}},
             {"rate", {48'000, 2, 0.5, 0.25}, {44'100, 2, 2.0, 1.0}},
         }) {
        SCOPED_TRACE(change);
        tempo_filter filter;
        std::vector<float> out;
        feed(filter, tone(std::vector<double>(first.channels, 440.0), first.seconds, first.rate), first.rate,
             first.channels, first.speed, out);
        feed(filter, tone(std::vector<double>(second.channels, 660.0), second.seconds, second.rate), second.rate,
             second.channels, second.speed, out);
        filter.drain(out);

        // What the first graph held when the change came is played too, before the second part.
        auto expected = [](Part const& part) { return part.seconds * part.rate / part.speed * part.channels; };
        double total = expected(first) + expected(second);
        EXPECT_NEAR(static_cast<double>(out.size()), total, 0.05 * total);
        // The last quarter is the second part's sound, from the graph built for it.
        auto tail_frames = out.size() / 4 / static_cast<std::size_t>(second.channels);
        std::vector<float> tail(out.end() - static_cast<std::ptrdiff_t>(tail_frames * second.channels), out.end());
        EXPECT_NEAR(pitch(tail, second.channels, 0, second.rate, 0, tail_frames), 660.0, 0.02 * 660.0);
    }
}

}  // namespace
