#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "components/quillmark/subtitles/subtitle_converter.h"

namespace quillmark_test {
namespace {

using platform::foundation::com_ptr;
using platform::media::SampleInfo;
using quillmark::media_sample;
using quillmark::subtitle_converter;

struct placement_case {
    char const* name;
    bool turned;          // the video is shown turned a quarter
    int canvas_w, canvas_h;  // the decoder's canvas, the coded picture's
    int x, y, w, h;       // the bitmap on it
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

}  // namespace
}  // namespace quillmark_test
