#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

struct bgra {
    int b, g, r, a;
};

bgra pixel(SampleInfo const& info, std::uint8_t const* data, double x, double y) {
    int px = std::clamp(static_cast<int>(x * info.width), 0, info.width - 1);
    int py = std::clamp(static_cast<int>(y * info.height), 0, info.height - 1);
    std::uint8_t const* p = data + static_cast<std::size_t>(py) * info.stride + px * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool red(bgra p) { return p.r > 200 && p.g < 60 && p.b < 60 && p.a == 255; }
bool blue(bgra p) { return p.b > 200 && p.g < 60 && p.r < 60 && p.a == 255; }

// Pictures as the engine asks for them: BGRA of the size asked, 0 for the display size, upright.
struct picture_case {
    char const* name;
    char const* clip;
    int ask_width, ask_height;
    int width, height;    // what comes out
    int stride;           // bytes from one row to the next
    double red_x, red_y;  // where red is, as fractions of the width and height
    double blue_x, blue_y;
};

void PrintTo(picture_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkPictures : public ::testing::TestWithParam<picture_case> {};

TEST_P(QuillmarkPictures, ComeAsUprightBgraOfTheSizeAsked) {
    picture_case const& c = GetParam();
    opened media = open_address(clips::path(c.clip).string());
    ASSERT_TRUE(media.source);
    OutputFormat format;
    format.videoWidth = c.ask_width;
    format.videoHeight = c.ask_height;
    ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
    int pictures = 0;
    playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto size) {
        if (info.kind != SampleKind::Video) return;
        ++pictures;
        ASSERT_EQ(info.width, c.width);
        ASSERT_EQ(info.height, c.height);
        ASSERT_EQ(info.stride, c.stride);
        ASSERT_EQ(size, static_cast<std::size_t>(info.stride) * info.height);
        if (c.red_x >= 0) {
            bgra at_red = pixel(info, data, c.red_x, c.red_y);
            bgra at_blue = pixel(info, data, c.blue_x, c.blue_y);
            ASSERT_TRUE(red(at_red)) << at_red.b << "," << at_red.g << "," << at_red.r << "," << at_red.a;
            ASSERT_TRUE(blue(at_blue)) << at_blue.b << "," << at_blue.g << "," << at_blue.r << "," << at_blue.a;
        }
    });
    ASSERT_FALSE(played.error) << played.error->message;
    EXPECT_EQ(pictures, 25);
}

// Odd widths: swscale is far slower writing BGRA rows of an odd width, so wide pictures are scaled a
// column wider and the stride leaves the extra column out; tall ones of an odd height are scaled a row
// taller and the size leaves the extra row out. The picture is the size asked all the same, and its
// last column and last row are still picture.
INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkPictures,
    ::testing::Values(
        //           name              clip           asked     out       stride    red          blue
        picture_case{"DisplaySize", "halves.mp4", 0, 0, 320, 240, 320 * 4, 0.5, 0.1, 0.5, 0.9},
        picture_case{"AskedSize", "halves.mp4", 80, 60, 80, 60, 80 * 4, 0.5, 0.1, 0.5, 0.9},
        picture_case{"AskedWidthOnly", "halves.mp4", 160, 0, 160, 120, 160 * 4, 0.5, 0.1, 0.5, 0.9},
        picture_case{"RotatedDisplaySize", "rotated.mp4", 0, 0, 240, 320, 240 * 4, 0.9, 0.5, 0.1, 0.5},
        picture_case{"RotatedAskedSize", "rotated.mp4", 120, 160, 120, 160, 120 * 4, 0.9, 0.5, 0.1, 0.5},
        picture_case{"WidePixels", "wide.mp4", 0, 0, 320, 120, 320 * 4, -1, 0, 0, 0},
        picture_case{"ContainerDisplaySize", "display-size.mkv", 0, 0, 240, 120, 240 * 4, -1, 0, 0, 0},
        picture_case{"WidthNoMultipleOfEight", "narrow-halves.mp4", 0, 0, 324, 240, 336 * 4, 0.999, 0.1, 0.999, 0.9},
        picture_case{"AskedWidthNoMultipleOfEight", "halves.mp4", 330, 248, 330, 248, 336 * 4, 0.999, 0.1, 0.999, 0.9},
        picture_case{"OddWidth", "halves.mp4", 321, 241, 321, 241, 336 * 4, 0.999, 0.1, 0.999, 0.9},
        picture_case{"LargerOddWidth", "halves.mp4", 641, 481, 641, 481, 656 * 4, 0.999, 0.1, 0.999, 0.9},
        picture_case{"LargerOddHeight", "halves.mp4", 640, 481, 640, 481, 640 * 4, 0.5, 0.001, 0.5, 0.999},
        picture_case{"NarrowOddWidth", "halves.mp4", 79, 59, 79, 59, 80 * 4, 0.999, 0.1, 0.999, 0.9},
        picture_case{"RotatedOddWidth", "rotated.mp4", 241, 321, 241, 321, 241 * 4, 0.9, 0.5, 0.1, 0.5}),
    [](auto const& info) { return std::string{info.param.name}; });

// Sound as the engine asks for it: interleaved floats at the rate and channel count asked.
struct sound_case {
    char const* name;
    char const* clip;
    int ask_rate, ask_channels;
    int rate, channels;
};

void PrintTo(sound_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkSound : public ::testing::TestWithParam<sound_case> {};

TEST_P(QuillmarkSound, ComesAsInterleavedFloatsAtTheRateAsked) {
    sound_case const& c = GetParam();
    opened media = open_address(clips::path(c.clip).string(), {.audio_only = true});
    ASSERT_TRUE(media.source);
    OutputFormat format;
    format.audioSampleRate = c.ask_rate;
    format.audioChannels = c.ask_channels;
    ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
    float loudest = 0;
    playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto size) {
        ASSERT_EQ(info.sampleRate, c.rate);
        ASSERT_EQ(info.channels, c.channels);
        ASSERT_EQ(size, static_cast<std::size_t>(info.frames) * info.channels * sizeof(float));
        ASSERT_EQ(info.durationMicroseconds, std::int64_t{info.frames} * 1'000'000 / info.sampleRate);
        auto const* values = reinterpret_cast<float const*>(data);
        for (std::size_t i = 0; i < size / sizeof(float); ++i) {
            ASSERT_LE(std::fabs(values[i]), 1.0f);
            loudest = std::max(loudest, std::fabs(values[i]));
        }
    });
    ASSERT_FALSE(played.error) << played.error->message;
    EXPECT_NEAR(played.audio.frames, 2.0 * c.rate, 0.05 * c.rate);
    EXPECT_GT(loudest, 0.05f);  // the tone, not silence
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkSound,
                         ::testing::Values(sound_case{"StreamFormat", "av.mp4", 0, 0, 48000, 2},
                                           sound_case{"Resampled", "av.mp4", 22050, 1, 22050, 1},
                                           sound_case{"MonoToStereo", "tone.flac", 48000, 2, 48000, 2},
                                           sound_case{"Mp3", "tone.mp3", 0, 0, 44100, 2}),
                         [](auto const& info) { return std::string{info.param.name}; });

TEST(QuillmarkOutputFormat, OutOfRangeIsAnInvalidArgument) {
    opened media = open_address(clips::path("tone.flac").string());
    ASSERT_TRUE(media.source);
    for (OutputFormat format : {OutputFormat{-1, 0, 0, 0}, OutputFormat{0, 100'000, 0, 0}, OutputFormat{0, 0, -8000, 0},
                                OutputFormat{0, 0, 0, 1000}}) {
        EXPECT_EQ(media.source->SetOutputFormat(format), E_INVALIDARG);
        (void)GetRestrictedErrorInfo();
    }
}

// One stream read to its end before the other is touched: the streams never wait on each other.
class QuillmarkOneStreamFirst : public ::testing::TestWithParam<SampleKind> {};

TEST_P(QuillmarkOneStreamFirst, BothStillReadToTheirEnds) {
    opened media = open_address(clips::path("av.mp4").string());
    ASSERT_TRUE(media.source);
    SampleKind first = GetParam();
    SampleKind second = first == SampleKind::Audio ? SampleKind::Video : SampleKind::Audio;
    stream_tally a = read_stream(media.source.get(), first);
    stream_tally b = read_stream(media.source.get(), second);
    stream_tally const& video = first == SampleKind::Video ? a : b;
    stream_tally const& audio = first == SampleKind::Audio ? a : b;
    EXPECT_TRUE(video.ended && audio.ended);
    EXPECT_EQ(video.samples, 50);
    EXPECT_NEAR(audio.frames, 96'000, 2'048);
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkOneStreamFirst, ::testing::Values(SampleKind::Audio, SampleKind::Video),
                         [](auto const& info) { return info.param == SampleKind::Audio ? "Audio" : "Video"; });

// A seek lands where it was asked, not on the key frame before: the first picture and sound read
// are those playing at the position.
TEST(QuillmarkSeek, LandsOnWhatPlaysAtThePosition) {
    opened media = open_address(clips::path("av.mp4").string());  // a key frame every second
    ASSERT_TRUE(media.source);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(next_sample(media.source.get(), SampleKind::Video));
    ASSERT_TRUE(next_sample(media.source.get(), SampleKind::Audio));

    ASSERT_EQ(media.source->Seek(1'500'000), S_OK);
    auto picture = next_sample(media.source.get(), SampleKind::Video);
    auto sound = next_sample(media.source.get(), SampleKind::Audio);
    ASSERT_TRUE(picture && sound);
    EXPECT_EQ(info_of(picture.get()).timeMicroseconds, 1'480'000);  // shown from 1.48 s to 1.52 s
    SampleInfo heard = info_of(sound.get());
    EXPECT_LE(heard.timeMicroseconds, 1'500'000);
    EXPECT_GT(heard.timeMicroseconds + heard.durationMicroseconds, 1'500'000);
    stream_tally rest = read_stream(media.source.get(), SampleKind::Video);
    EXPECT_EQ(rest.samples, 12);  // 1.52 s to 1.96 s
    EXPECT_TRUE(read_stream(media.source.get(), SampleKind::Audio).ended);

    // After the end, back to the start.
    ASSERT_EQ(media.source->Seek(0), S_OK);
    picture = next_sample(media.source.get(), SampleKind::Video);
    ASSERT_TRUE(picture);
    EXPECT_EQ(info_of(picture.get()).timeMicroseconds, 0);
    EXPECT_EQ(read_stream(media.source.get(), SampleKind::Video).samples, 49);
}

TEST(QuillmarkSeek, RepeatedSeeksLeaveNoStaleSamples) {
    opened media = open_address(clips::path("av.mp4").string());
    ASSERT_TRUE(media.source);
    for (std::int64_t position : {1'200'000, 300'000, 1'900'000, 0, 1'000'000}) {
        SCOPED_TRACE(position);
        ASSERT_EQ(media.source->Seek(position), S_OK);
        auto picture = next_sample(media.source.get(), SampleKind::Video);
        ASSERT_TRUE(picture);
        std::int64_t shown_then = position / 40'000 * 40'000;  // 25 pictures a second
        EXPECT_EQ(info_of(picture.get()).timeMicroseconds, shown_then);
    }
}

// Far from a key frame, a seek still lands where it was asked, forward as well as back.
TEST(QuillmarkSeek, LandsWhereAskedFarFromAKeyFrame) {
    opened media = open_address(clips::path("long-gop.mp4").string());
    ASSERT_TRUE(media.source);
    for (std::int64_t position : {5'000'000, 1'000'000, 7'900'000, 8'100'000}) {
        SCOPED_TRACE(position);
        ASSERT_EQ(media.source->Seek(position), S_OK);
        auto picture = next_sample(media.source.get(), SampleKind::Video);
        auto sound = next_sample(media.source.get(), SampleKind::Audio);
        ASSERT_TRUE(picture && sound);
        EXPECT_EQ(info_of(picture.get()).timeMicroseconds, position / 40'000 * 40'000);
        SampleInfo heard = info_of(sound.get());
        EXPECT_LE(heard.timeMicroseconds, position);
        EXPECT_GT(heard.timeMicroseconds + heard.durationMicroseconds, position);
    }
}

// A read that waits on a silent server is given up for a seek, which goes on at once from the new
// position over a new connection, long before the read's own time limit.
TEST(QuillmarkSeek, GivesUpAReadThatWaitsOnTheServer) {
    auto clip = clips::path("av.mp4");
    test_support::loopback_http_server server{clip.parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::stall_after,
                         std::filesystem::file_size(clip) * 3 / 4);
    opened media = open_address(server.url("av.mp4"));
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    // Read pictures until none comes: the data has stopped.
    auto quiet_since = std::chrono::steady_clock::now();
    for (auto deadline = quiet_since + 10s; std::chrono::steady_clock::now() < deadline;) {
        com_ptr<IMediaStreamSample> sample;
        hresult code = media.source->TryReadSample(SampleKind::Video, sample.put());
        ASSERT_TRUE(succeeded(code));
        if (code == S_OK) {
            ASSERT_TRUE(sample) << "the stream ended instead of stalling";
            quiet_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quiet_since > 500ms) {
            break;
        }
        com_ptr<IMediaStreamSample> sound;
        (void)media.source->TryReadSample(SampleKind::Audio, sound.put());
        std::this_thread::sleep_for(1ms);
    }
    auto seeking = std::chrono::steady_clock::now();
    ASSERT_EQ(media.source->Seek(200'000), S_OK);
    auto picture = next_sample(media.source.get(), SampleKind::Video);
    ASSERT_TRUE(picture);
    EXPECT_EQ(info_of(picture.get()).timeMicroseconds, 200'000);
    EXPECT_LT(std::chrono::steady_clock::now() - seeking, 3s);
}

}  // namespace
}  // namespace quillmark_test
