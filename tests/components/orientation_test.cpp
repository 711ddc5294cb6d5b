#include <gtest/gtest.h>

#include <string>

#include "clips.h"
#include "component_fixture.h"
#include "oriented_clip.h"

namespace quillmark_test {
namespace {

// quarters.mp4's corners: red top left, green top right, blue bottom left, white bottom right.
char colour_at(SampleInfo const& info, std::uint8_t const* data, double x, double y) {
    int px = std::clamp(static_cast<int>(x * info.width), 0, info.width - 1);
    int py = std::clamp(static_cast<int>(y * info.height), 0, info.height - 1);
    std::uint8_t const* p = data + static_cast<std::size_t>(py) * info.stride + static_cast<std::size_t>(px) * 4;
    int b = p[0], g = p[1], r = p[2];
    auto high = [](int v) { return v > 190; };
    auto low = [](int v) { return v < 70; };
    if (high(r) && low(g) && low(b)) return 'R';
    if (low(r) && high(g) && low(b)) return 'G';
    if (low(r) && low(g) && high(b)) return 'B';
    if (high(r) && high(g) && high(b)) return 'W';
    return '?';
}

// What stands in the shown picture's corners, read top left, top right, bottom left, bottom right.
std::string corners(SampleInfo const& info, std::uint8_t const* data) {
    return {colour_at(info, data, 0.25, 0.25), colour_at(info, data, 0.75, 0.25), colour_at(info, data, 0.25, 0.75),
            colour_at(info, data, 0.75, 0.75)};
}

struct orientation_case {
    char const* name;
    clips::orientation_matrix matrix;  // written into quarters.mp4's track header
    char const* clip;                  // or a clip of its own
    int rotation;                      // what the description says
    bool mirrored;
    int width, height;    // the picture at its display size
    char const* corners;  // as corners() reads them
};

void PrintTo(orientation_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkOrientation : public ::testing::TestWithParam<orientation_case> {};

// Each of the eight ways a display matrix places a picture, read back from the pictures at their
// display size and at a size asked of the same shape.
TEST_P(QuillmarkOrientation, PicturesAreShownAsTheDisplayMatrixSays) {
    orientation_case const& c = GetParam();
    std::filesystem::path clip = c.clip ? clips::path(c.clip) : clips::oriented_clip(c.matrix);
    ASSERT_FALSE(clip.empty());
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        opened media = open_address(clip.string());
        ASSERT_TRUE(media.source);
        MediaDescription description = describe(media.source.get());
        EXPECT_EQ(description.video.rotation, c.rotation);
        EXPECT_EQ(description.video.mirrored, c.mirrored);
        OutputFormat format;
        if (scale != 1) {
            format.videoWidth = c.width / scale;
            format.videoHeight = c.height / scale;
        }
        ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
        int pictures = 0;
        playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto size) {
            if (info.kind != SampleKind::Video) return;
            ++pictures;
            ASSERT_EQ(info.width, c.width / scale);
            ASSERT_EQ(info.height, c.height / scale);
            ASSERT_GE(size, static_cast<std::size_t>(info.stride) * info.height);
            ASSERT_EQ(corners(info, data), c.corners);
        });
        ASSERT_FALSE(played.error) << played.error->message;
        EXPECT_EQ(pictures, 25);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkOrientation,
    ::testing::Values(
        //               name            matrix             clip  turn mirror size      corners
        orientation_case{"Upright", {0, false, false}, nullptr, 0, false, 320, 240, "RGBW"},
        orientation_case{"QuarterClockwise", {90, false, false}, nullptr, 90, false, 240, 320, "BRWG"},
        orientation_case{"Half", {180, false, false}, nullptr, 180, false, 320, 240, "WBGR"},
        orientation_case{"QuarterCounterclockwise", {270, false, false}, nullptr, 270, false, 240, 320, "GWRB"},
        orientation_case{"MirroredLeftRight", {0, true, false}, nullptr, 0, true, 320, 240, "GRWB"},
        orientation_case{"MirroredTopBottom", {0, false, true}, nullptr, 180, true, 320, 240, "BWRG"},
        orientation_case{"QuarterClockwiseMirrored", {90, true, false}, nullptr, 90, true, 240, 320, "RBGW"},
        orientation_case{"QuarterClockwiseFlippedTopBottom", {90, false, true}, nullptr, 270, true, 240, 320, "WGBR"},
        // Wide pixels stretch the coded picture before it turns: 160x120 at 2:1 is 320x120, shown tall.
        orientation_case{"WidePixelsTurned", {}, "wide-rotated.mp4", 90, false, 120, 320, "BRWG"}),
    [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace quillmark_test
