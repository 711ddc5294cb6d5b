#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

// Evening out the loudness: quiet and loud passages come out near one level, never above full scale,
// at the media's own times; switched off, the sound is as decoded, bit for bit.
namespace quillmark_test {
namespace {

constexpr int rate = 48'000;
constexpr int channels = 2;

struct heard {
    std::vector<float> samples;  // interleaved, as read
    std::int64_t first_time = -1;
    std::int64_t end_time = 0;
    std::int64_t largest_gap = 0;  // between one sample's end and the next one's time, either way
    std::int64_t video_first = -1;
    std::int64_t video_end = 0;
};

heard listen(IMediaStreamSource* source) {
    heard sound;
    playthrough played = play_through(source, 20s, [&](SampleInfo const& info, std::uint8_t const* data, std::size_t size) {
        if (info.kind == SampleKind::Video) {
            if (sound.video_first < 0) sound.video_first = info.timeMicroseconds;
            sound.video_end = info.timeMicroseconds + info.durationMicroseconds;
            return;
        }
        if (info.kind != SampleKind::Audio) return;
        ASSERT_EQ(info.sampleRate, rate);
        ASSERT_EQ(info.channels, channels);
        ASSERT_EQ(size, sizeof(float) * static_cast<std::size_t>(info.frames) * channels);
        if (sound.first_time < 0) {
            sound.first_time = info.timeMicroseconds;
        } else {
            sound.largest_gap = std::max(sound.largest_gap, std::abs(info.timeMicroseconds - sound.end_time));
        }
        sound.end_time = info.timeMicroseconds + info.durationMicroseconds;
        auto const* floats = reinterpret_cast<float const*>(data);
        sound.samples.insert(sound.samples.end(), floats, floats + size / sizeof(float));
    });
    EXPECT_FALSE(played.error) << played.error->message;
    EXPECT_FALSE(played.bound_reached);
    return sound;
}

heard listen(bool even, std::int64_t from = 0) {
    opened media = open_address(clips::path("quiet-loud.mkv").string());
    EXPECT_TRUE(media.source);
    if (!media.source) return {};
    OutputFormat format;
    format.evenLoudness = even;
    EXPECT_EQ(media.source->SetOutputFormat(format), S_OK);
    if (from > 0) {
        EXPECT_EQ(media.source->Seek(from), S_OK);
    }
    return listen(media.source.get());
}

// The typical level of the first channel from `begin` to `end` seconds of the sound as heard, in dB
// below full scale: the median of its RMS over 50 ms windows, which the clicks do not move.
double level(heard const& sound, double begin, double end) {
    constexpr std::size_t window = rate / 20;
    auto offset = static_cast<double>(sound.first_time) / 1e6;
    auto first = static_cast<std::size_t>((begin - offset) * rate);
    auto last = std::min(static_cast<std::size_t>((end - offset) * rate), sound.samples.size() / channels);
    std::vector<double> levels;
    for (std::size_t at = first; at + window <= last; at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) sum += double(sound.samples[i * channels]) * sound.samples[i * channels];
        levels.push_back(std::sqrt(sum / window));
    }
    if (levels.empty()) return -200;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return 20 * std::log10(std::max(levels[levels.size() / 2], 1e-10));
}

float peak(heard const& sound) {
    float highest = 0;
    for (float sample : sound.samples) highest = std::max(highest, std::abs(sample));
    return highest;
}

TEST(QuillmarkLoudness, QuietAndLoudPassagesComeCloseWithoutClipping) {
    heard plain = listen(false);
    heard even = listen(true);
    double plain_apart = level(plain, 7, 11.5) - level(plain, 1, 5.5);
    double even_apart = level(even, 7, 11.5) - level(even, 1, 5.5);
    // The clip's passages lie about 31 dB apart; evened out, within a few.
    EXPECT_GT(plain_apart, 25);
    EXPECT_LT(std::abs(even_apart), 6) << "quiet " << level(even, 1, 5.5) << " dB, loud " << level(even, 7, 11.5);
    // The clicks in the quiet passage, raised by the gain the passage got, would go past full scale:
    // the limiter keeps them under it.
    double quiet_gain = std::pow(10, (level(even, 1, 5.5) - level(plain, 1, 5.5)) / 20);
    EXPECT_GT(peak(plain) * quiet_gain, 1.5);
    EXPECT_LE(peak(even), 1.0f);
}

// The leveller holds the sound back while it looks ahead; what comes out keeps the media's times,
// beside the pictures', from the start and from a seek.
TEST(QuillmarkLoudness, SoundKeepsItsTimesBesideThePictures) {
    for (std::int64_t from : {std::int64_t{0}, std::int64_t{3'000'000}, std::int64_t{7'500'000}}) {
        SCOPED_TRACE(testing::Message() << "from " << from << " us");
        heard plain = listen(false, from);
        heard even = listen(true, from);
        EXPECT_NEAR(static_cast<double>(even.first_time), static_cast<double>(plain.first_time), 1'000);
        EXPECT_NEAR(static_cast<double>(even.first_time), static_cast<double>(even.video_first), 110'000);
        EXPECT_NEAR(static_cast<double>(even.end_time), static_cast<double>(plain.end_time), 1'000);
        EXPECT_NEAR(static_cast<double>(even.end_time), 12'000'000, 30'000);
        EXPECT_LE(even.largest_gap, 1);
        // Every frame that went in comes out, one for one.
        EXPECT_NEAR(static_cast<double>(even.samples.size()), static_cast<double>(plain.samples.size()), 64 * channels);
    }
}

std::vector<float> as_made() {
    std::ifstream file{clips::path("quiet-loud.f32"), std::ios::binary};
    std::vector<char> bytes{std::istreambuf_iterator<char>{file}, {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Off, nothing touches the sound: not before it was ever on, nor after it was turned off again. Nor
// does it for a source opened for low latency, whose sound the leveller would hold back.
TEST(QuillmarkLoudness, OffLeavesTheSoundAsMadeBitForBit) {
    std::vector<float> made = as_made();
    ASSERT_EQ(made.size(), std::size_t{12} * rate * channels);
    enum class how { never_on, turned_off, low_latency };
    for (how played : {how::never_on, how::turned_off, how::low_latency}) {
        SCOPED_TRACE(played == how::turned_off    ? "turned off after playing evened out"
                     : played == how::never_on ? "never on"
                                               : "on, opened for low latency");
        opened media = open_address(clips::path("quiet-loud.mkv").string(), {.low_latency = played == how::low_latency});
        ASSERT_TRUE(media.source);
        OutputFormat format;
        format.evenLoudness = played == how::low_latency;
        if (played == how::turned_off) {
            format.evenLoudness = true;
            ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
            for (int i = 0; i < 40; ++i) ASSERT_TRUE(next_sample(media.source.get(), SampleKind::Audio));
            format.evenLoudness = false;
            ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
            ASSERT_EQ(media.source->Seek(0), S_OK);
        } else {
            ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
        }
        heard sound = listen(media.source.get());
        ASSERT_EQ(sound.samples.size(), made.size());
        EXPECT_EQ(std::memcmp(sound.samples.data(), made.data(), made.size() * sizeof(float)), 0);
        EXPECT_EQ(sound.first_time, 0);
    }
}

}  // namespace
}  // namespace quillmark_test
