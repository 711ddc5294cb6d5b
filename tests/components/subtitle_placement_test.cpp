#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_subtitle_clip.h"
#include "clips.h"
#include "component_fixture.h"
#include "components/quillmark/subtitles/subtitle_converter.h"

namespace quillmark_test {
namespace {

using platform::foundation::com_ptr;
using platform::media::SampleInfo;
using quillmark::media_sample;
using quillmark::subtitle_converter;

struct placement_case {
    char const* name;
    bool turned;             // the video is shown turned a quarter
    int canvas_w, canvas_h;  // the decoder's canvas, the coded picture's
    int x, y, w, h;          // the bitmap on it
    int shown_canvas_w, shown_canvas_h;
    int left, top;  // where it goes on the canvas given out
};

void PrintTo(placement_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkBitmapPlacement : public ::testing::TestWithParam<placement_case> {};

// A bitmap stays upright and keeps its shape whatever the video's turn: over a quarter-turned video
// its canvas takes the shown picture's shape, the bitmap its width across it and its distance from
// the nearer edge.
TEST_P(QuillmarkBitmapPlacement, BitmapsStayUprightOnTheShownPicture) {
    placement_case const& c = GetParam();
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    ASSERT_TRUE(context);
    context->codec_id = AV_CODEC_ID_HDMV_PGS_SUBTITLE;
    context->width = c.canvas_w;
    context->height = c.canvas_h;
    // The left half entry 1 (opaque red), the right half entry 0 (see-through).
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.w * c.h));
    for (int row = 0; row < c.h; ++row)
        for (int column = 0; column < c.w; ++column) pixels[row * c.w + column] = column < c.w / 2 ? 1 : 0;
    std::uint32_t palette[2] = {0x00000000, 0xFFFF0000};
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    rect.x = c.x;
    rect.y = c.y;
    rect.w = c.w;
    rect.h = c.h;
    rect.nb_colors = 2;
    rect.data[0] = pixels.data();
    rect.linesize[0] = c.w;
    rect.data[1] = reinterpret_cast<std::uint8_t*>(palette);
    AVSubtitleRect* rects[1] = {&rect};
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;

    subtitle_converter converter{{}, 0, 0, c.turned};
    std::vector<com_ptr<media_sample>> made;
    converter.convert(subtitle, *context, 0, 1'000'000, [&](com_ptr<media_sample> sample) { made.push_back(sample); });
    avcodec_free_context(&context);
    ASSERT_EQ(made.size(), 1u);
    SampleInfo const& info = made[0]->info();
    EXPECT_EQ(info.width, c.w);
    EXPECT_EQ(info.height, c.h);
    EXPECT_EQ(info.canvasWidth, c.shown_canvas_w);
    EXPECT_EQ(info.canvasHeight, c.shown_canvas_h);
    EXPECT_EQ(info.left, c.left);
    EXPECT_EQ(info.top, c.top);
    // Upright: red on the left, see-through on the right, as drawn.
    std::uint8_t const* bytes = made[0]->bytes();
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(bytes[static_cast<std::size_t>(c.w - 1) * 4 + 3], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkBitmapPlacement,
    ::testing::Values(
        //             name              turned canvas       bitmap                 given canvas  place
        placement_case{"Upright", false, 1920, 1080, 600, 950, 720, 80, 1920, 1080, 600, 950},
        // 1920 wide over a picture shown 1080x1920: 1920x3413, the line 50 above the bottom still.
        placement_case{"TurnedBottomLine", true, 1920, 1080, 600, 950, 720, 80, 1920, 3413, 600, 3283},
        placement_case{"TurnedTopLine", true, 1920, 1080, 600, 40, 720, 80, 1920, 3413, 600, 40},
        // A tall coded picture shown wide: its canvas becomes shorter than the bitmap's distance.
        placement_case{"TurnedTallCanvas", true, 1080, 1920, 100, 1700, 880, 120, 1080, 608, 100, 388}),
    [](auto const& info) { return std::string{info.param.name}; });

// Through the component: DVD subtitles beside a video turned a quarter by its display matrix (an MP4,
// the kind that carries one) come on a canvas of the shown picture's shape.
TEST(QuillmarkBitmapPlacement, BitmapsOverATurnedVideoComeOnACanvasOfItsShownShape) {
    auto dvb = clips::bitmap_subtitle_clip();
    ASSERT_FALSE(dvb.empty()) << "the clip could not be made";
    auto clip = clips::folder() / "turned-dvd.mp4";
    std::string command = "ffmpeg -nostdin -v error -y -i '" + clips::path("rotated.mp4").string() +
                          "' -canvas_size 720x576 -i '" + dvb.string() +
                          "' -map 0:v -map 1:s -c:v copy -c:s dvd_subtitle '" + clip.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    opened media = open_address(clip.string());
    ASSERT_TRUE(media.source);
    MediaDescription description = describe(media.source.get());
    ASSERT_EQ(description.video.rotation, 90);
    auto tracks = media.source.try_as<platform::media::IMediaSourceTracks>();
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, 0), S_OK);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    std::optional<SampleInfo> bitmap;
    while (auto sample = next_sample(media.source.get(), SampleKind::Subtitle)) {
        SampleInfo info = info_of(sample.get());
        if (info.width > 0) {
            bitmap = info;
            break;
        }
    }
    ASSERT_TRUE(bitmap) << "no bitmap came";
    // Made for a 720x576 canvas over the coded picture: shown 720 wide and 900 high (the turned shape),
    // the bitmap as far from the bottom as it was.
    EXPECT_EQ(bitmap->canvasWidth, 720);
    EXPECT_EQ(bitmap->canvasHeight, 900);
    EXPECT_EQ(bitmap->left, clips::bitmap_left);
    EXPECT_EQ(bitmap->top, 900 - (576 - clips::bitmap_top));
    EXPECT_EQ(bitmap->height, clips::bitmap_height);
}

}  // namespace
}  // namespace quillmark_test
