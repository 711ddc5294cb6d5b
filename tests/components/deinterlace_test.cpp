// Interlaced pictures made whole at field rate, and progressive ones left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

struct picture {
    SampleInfo info;
    std::vector<std::uint8_t> bytes;
    int green(int x, int y) const { return bytes[static_cast<std::size_t>(y) * info.stride + x * 4 + 1]; }
};

std::vector<picture> read_pictures(IMediaStreamSource* source, std::size_t most = 1000) {
    std::vector<picture> pictures;
    while (pictures.size() < most) {
        com_ptr<IMediaStreamSample> sample = next_sample(source, SampleKind::Video);
        if (!sample) break;
        picture read{info_of(sample.get()), {}};
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(sample->GetData(&data, &size), S_OK);
        read.bytes.assign(data, data + size);
        pictures.push_back(std::move(read));
    }
    return pictures;
}

// Combing: the mean difference between neighbouring rows less that between rows two apart, in levels
// of 255 (woven, about 16 × 255 over the width: 12.75 at 320 wide; whole, under 1). A bar standing
// upright differs from row to row nowhere when whole; woven from two fields taken while it moved,
// every row differs from the next along the bar's edges, and not from the row after (of its own
// field).
double combing(picture const& p) {
    double neighbours = 0, same_field = 0;
    for (int y = 0; y + 2 < p.info.height; ++y)
        for (int x = 0; x < p.info.width; ++x) {
            neighbours += std::abs(p.green(x, y) - p.green(x, y + 1));
            same_field += std::abs(p.green(x, y) - p.green(x, y + 2));
        }
    return (neighbours - same_field) / (static_cast<double>(p.info.width) * (p.info.height - 2));
}

// The middle of the white bar, along the middle row, in the picture's pixels.
double bar_middle(picture const& p) {
    double sum = 0, count = 0;
    for (int x = 0; x < p.info.width; ++x)
        if (p.green(x, p.info.height / 2) > 128) {
            sum += x;
            ++count;
        }
    return count > 0 ? sum / count : -1;
}

// Where the bar's middle is in the picture taken at `time`: 8 pixels on every 50th of a second
// (clips.cpp), round again at the width less its own, in the picture's pixels of a coded width.
double bar_expected(std::int64_t time, int coded_width, int shown_width) {
    long field = std::lround(static_cast<double>(time) / 20'000);
    int bar = coded_width / 10;
    double coded = static_cast<double>((field * 8) % (coded_width - bar)) + bar / 2.0;
    return coded * shown_width / coded_width;
}

opened open_for(std::string const& clip, bool deinterlace) {
    opened media = open_address(clips::path(clip).string());
    EXPECT_TRUE(media.source);
    if (!media.source) return media;
    OutputFormat format;
    format.deinterlace = deinterlace;
    EXPECT_EQ(media.source->SetOutputFormat(format), S_OK);
    return media;
}

struct interlaced_clip {
    char const* name;
    char const* clip;
    int frames;        // interlaced frames, two fields each, 25 a second
    int coded_width;
};

void PrintTo(interlaced_clip const& c, std::ostream* out) { *out << c.name; }

class QuillmarkDeinterlacing : public ::testing::TestWithParam<interlaced_clip> {};

TEST_P(QuillmarkDeinterlacing, GivesAWholePictureForEveryFieldAtItsTime) {
    interlaced_clip const& c = GetParam();
    opened media = open_for(c.clip, true);
    ASSERT_TRUE(media.source);
    EXPECT_NEAR(describe(media.source.get()).video.frameRate, 25, 0.01) << "the stream's own rate";
    std::vector<picture> pictures = read_pictures(media.source.get());
    // Every field, the last frame's too.
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(2 * c.frames));
    EXPECT_NEAR(static_cast<double>(pictures.front().info.timeMicroseconds), 0, 1);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SampleInfo const& info = pictures[i].info;
        EXPECT_NEAR(static_cast<double>(info.timeMicroseconds), 20'000.0 * static_cast<double>(i), 1) << i;
        EXPECT_NEAR(static_cast<double>(info.durationMicroseconds), 20'000, 1) << i;
        EXPECT_LT(combing(pictures[i]), 1.5) << "picture " << i << " is combed";
        // Each field where the bar was when it was taken: the fields are in their order.
        EXPECT_NEAR(bar_middle(pictures[i]), bar_expected(info.timeMicroseconds, c.coded_width, info.width),
                    3.0 * info.width / c.coded_width)
            << "picture " << i;
    }
}

TEST_P(QuillmarkDeinterlacing, TurnedOffGivesTheFramesAsTheyAreWoven) {
    interlaced_clip const& c = GetParam();
    opened media = open_for(c.clip, false);
    ASSERT_TRUE(media.source);
    std::vector<picture> pictures = read_pictures(media.source.get());
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(c.frames));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(pictures[i].info.timeMicroseconds), 40'000.0 * static_cast<double>(i), 1);
        EXPECT_NEAR(static_cast<double>(pictures[i].info.durationMicroseconds), 40'000, 1);
        EXPECT_GT(combing(pictures[i]), 3) << "picture " << i << " is not combed";
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkDeinterlacing,
                         ::testing::Values(interlaced_clip{"Mpeg2BroadcastTopFirst", "interlaced.ts", 50, 320},
                                           interlaced_clip{"H264BottomFirst", "interlaced.mkv", 50, 320},
                                           // Its stream says no field order: its frames do.
                                           interlaced_clip{"DvBottomFirst", "interlaced.dv", 25, 720}),
                         [](auto const& info) { return std::string{info.param.name}; });

TEST(QuillmarkDeinterlacing, LeavesProgressivePicturesAsTheyWere) {
    opened on = open_for("progressive-bar.mkv", true);
    opened off = open_for("progressive-bar.mkv", false);
    ASSERT_TRUE(on.source && off.source);
    EXPECT_EQ(describe(on.source.get()).video.scan, platform::media::VideoScan::Progressive);
    std::vector<picture> with = read_pictures(on.source.get());
    std::vector<picture> without = read_pictures(off.source.get());
    ASSERT_EQ(with.size(), 50u);
    ASSERT_EQ(without.size(), with.size());
    for (std::size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i].info.timeMicroseconds, without[i].info.timeMicroseconds);
        EXPECT_EQ(with[i].info.durationMicroseconds, 40'000);
        EXPECT_TRUE(with[i].bytes == without[i].bytes) << "picture " << i << " changed";
    }
}

TEST(QuillmarkDeinterlacing, SaysWhichStreamsAreInterlaced) {
    for (char const* clip : {"interlaced.ts", "interlaced.mkv"})
        EXPECT_EQ(describe(open_for(clip, true).source.get()).video.scan, platform::media::VideoScan::Interlaced)
            << clip;
}

// A seek between two fields lands on the field shown there, made whole from its neighbours.
TEST(QuillmarkDeinterlacing, ASeekLandsOnTheFieldShownThere) {
    opened media = open_for("interlaced.mkv", true);
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    ASSERT_EQ(media.source->Seek(1'030'000), S_OK);
    std::vector<picture> pictures = read_pictures(media.source.get(), 3);
    ASSERT_EQ(pictures.size(), 3u);
    SampleInfo const& first = pictures.front().info;
    EXPECT_NEAR(static_cast<double>(first.timeMicroseconds), 1'020'000, 1) << "the second field of the frame at 1 s";
    EXPECT_NEAR(static_cast<double>(first.durationMicroseconds), 20'000, 1);
    EXPECT_NEAR(static_cast<double>(pictures[1].info.timeMicroseconds), 1'040'000, 1);
    for (picture const& p : pictures) {
        EXPECT_LT(combing(p), 1.5);
        EXPECT_NEAR(bar_middle(p), bar_expected(p.info.timeMicroseconds, 320, p.info.width), 3);
    }
}

// A process without libavfilter: the interlaced frames come as they are woven, and the media plays on.
TEST(QuillmarkDeinterlacingDeathTest, WithoutLibavfilterTheFramesComeWoven) {
    expect_without_libavfilter([] {
        opened media = open_for("interlaced.mkv", true);
        std::vector<picture> pictures = read_pictures(media.source.get());
        EXPECT_EQ(pictures.size(), 50u);
        for (picture const& p : pictures) EXPECT_GT(combing(p), 3);
    });
}

}  // namespace
}  // namespace quillmark_test
