#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/picture/screenshot_picture.h"
#include "platform/foundation/foundation.h"

namespace platform::desktop {
namespace {

using namespace platform::foundation;
using media::SampleInfo;
using media::SampleKind;

class bytes_sample : public runtime_class<bytes_sample, object_base, media::IMediaStreamSample> {
public:
    static constexpr std::u16string_view class_name = u"Tests.BytesSample";
    hresult GetInfo(SampleInfo* info) noexcept override {
        *info = info_;
        return S_OK;
    }
    hresult GetData(std::uint8_t const** data, std::size_t* size) noexcept override {
        *data = bytes_.data();
        *size = bytes_.size();
        return S_OK;
    }

protected:
    bytes_sample(SampleInfo info, std::vector<std::uint8_t> bytes) : info_{info}, bytes_{std::move(bytes)} {}

private:
    SampleInfo info_;
    std::vector<std::uint8_t> bytes_;
};

media::timed_sample sample_of(SampleInfo const& info, std::vector<std::uint8_t> bytes) {
    return {make<bytes_sample>(info, std::move(bytes)), info};
}

// A flat BGRA picture, with rows padded as the component pads them.
media::timed_sample flat_picture(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    SampleInfo info;
    info.kind = SampleKind::Video;
    info.width = width;
    info.height = height;
    info.stride = (width + 15) / 16 * 16 * 4;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bytes[static_cast<std::size_t>(y) * info.stride + static_cast<std::size_t>(x) * 4];
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return sample_of(info, std::move(bytes));
}

media::timed_sample text(std::string const& markup, int alignment) {
    SampleInfo info;
    info.kind = SampleKind::Subtitle;
    info.alignment = alignment;
    return sample_of(info, {markup.begin(), markup.end()});
}

struct pixel {
    int r, g, b;
};
pixel at(cairo_surface_t* image, int x, int y) {
    auto const* row =
        cairo_image_surface_get_data(image) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(image);
    auto const* p = row + static_cast<std::size_t>(x) * 4;
    return {p[2], p[1], p[0]};
}

// How many pixels of the rectangle are (nearly) this colour.
int count(cairo_surface_t* image, int x0, int y0, int x1, int y1, pixel wanted) {
    int found = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            pixel p = at(image, x, y);
            found += std::abs(p.r - wanted.r) < 16 && std::abs(p.g - wanted.g) < 16 && std::abs(p.b - wanted.b) < 16;
        }
    return found;
}

constexpr pixel white{255, 255, 255}, black{0, 0, 0}, grey{0x40, 0x50, 0x60};

TEST(ScreenshotPicture, WithoutSubtitlesIsThePictureItself) {
    auto image = screenshot_picture(flat_picture(300, 200, 0x60, 0x50, 0x40), {}, {"Sans", 0});
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), 300);
    EXPECT_EQ(cairo_image_surface_get_height(image.get()), 200);
    EXPECT_EQ(count(image.get(), 0, 0, 300, 200, grey), 300 * 200);
}

struct placement_case {
    char const* name;
    int alignment;
    // Where the text must lie, as shares of the picture: the band of rows and of columns.
    double top, bottom, left, right;
};

void PrintTo(placement_case const& c, std::ostream* out) { *out << c.name; }

class ScreenshotText : public ::testing::TestWithParam<placement_case> {};

// Text is white with a dark outline, placed as the area places it: along the bottom, across the
// middle or along the top, at the side it asks for, and sized by the picture's height.
TEST_P(ScreenshotText, IsWhiteWithAnOutlineWhereTheCueAsks) {
    auto const& c = GetParam();
    int const width = 640, height = 360;
    auto image =
        screenshot_picture(flat_picture(width, height, 0x60, 0x50, 0x40), {text("Mmmm", c.alignment)}, {"Sans", 180});
    ASSERT_TRUE(image);
    int x0 = static_cast<int>(c.left * width), x1 = static_cast<int>(c.right * width);
    int y0 = static_cast<int>(c.top * height), y1 = static_cast<int>(c.bottom * height);
    int inside = count(image.get(), x0, y0, x1, y1, white);
    int everywhere = count(image.get(), 0, 0, width, height, white);
    EXPECT_GT(inside, 50) << "no text there";
    EXPECT_EQ(inside, everywhere) << "text outside its place";
    EXPECT_GT(count(image.get(), x0, y0, x1, y1, black), 100) << "no outline";
    // Capitals a little under the line's height, a twentieth of the picture's.
    int first = height, last = -1;
    for (int y = 0; y < height; ++y)
        if (count(image.get(), 0, y, width, y + 1, white) > 0) first = std::min(first, y), last = y;
    EXPECT_GT(last - first, height / 40);
    EXPECT_LT(last - first, height / 15);
    // Shown at half the size, the outline is twice as thick at the picture's size.
    auto thin =
        screenshot_picture(flat_picture(width, height, 0x60, 0x50, 0x40), {text("Mmmm", c.alignment)}, {"Sans", 360});
    EXPECT_GT(count(image.get(), 0, 0, width, height, black), count(thin.get(), 0, 0, width, height, black));
}

INSTANTIATE_TEST_SUITE_P(Places, ScreenshotText,
                         ::testing::Values(placement_case{"BottomMiddle", 2, 0.75, 1, 0.25, 0.75},
                                           placement_case{"MiddleLeft", 4, 0.3, 0.7, 0, 0.4},
                                           placement_case{"TopRight", 9, 0, 0.25, 0.6, 1}),
                         [](auto const& info) { return std::string{info.param.name}; });

// Markup colours are the text's own; an empty cue shows nothing.
TEST(ScreenshotPicture, TextKeepsItsMarkupColour) {
    auto image = screenshot_picture(flat_picture(640, 360, 0x60, 0x50, 0x40),
                                    {text("<span foreground=\"#ff0000\">Mmmm</span>", 2), text("", 8)}, {"Sans", 0});
    ASSERT_TRUE(image);
    EXPECT_GT(count(image.get(), 0, 0, 640, 360, {255, 0, 0}), 50);
    EXPECT_EQ(count(image.get(), 0, 0, 640, 360, white), 0);
}

// A bitmap lies where its canvas puts it, scaled from the canvas onto the picture, its straight
// alpha blended: half-transparent red over the grey is halfway between.
TEST(ScreenshotPicture, BitmapsAreScaledFromTheirCanvas) {
    SampleInfo info;
    info.kind = SampleKind::Subtitle;
    info.width = 64;
    info.height = 16;
    info.stride = 64 * 4;
    info.left = 100;
    info.top = 500;
    info.canvasWidth = 720;
    info.canvasHeight = 576;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.stride) * info.height);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = &bytes[static_cast<std::size_t>(y) * info.stride + static_cast<std::size_t>(x) * 4];
            p[2] = 255;                 // red
            p[3] = x < 32 ? 255 : 128;  // the right half half transparent
        }
    auto image = screenshot_picture(flat_picture(360, 288, 0x60, 0x50, 0x40), {sample_of(info, bytes)}, {"Sans", 0});
    ASSERT_TRUE(image);
    // The canvas is twice the picture: the bitmap lands at (50, 250), 32 by 8.
    EXPECT_EQ(count(image.get(), 51, 251, 65, 257, {255, 0, 0}), 14 * 6);
    pixel half = at(image.get(), 78, 254);
    EXPECT_NEAR(half.r, (255 + 0x40) / 2, 4);
    EXPECT_NEAR(half.g, 0x50 / 2, 4);
    EXPECT_EQ(count(image.get(), 0, 0, 360, 245, grey), 360 * 245);
    EXPECT_EQ(count(image.get(), 85, 245, 360, 288, grey), (360 - 85) * (288 - 245));
}

}  // namespace
}  // namespace platform::desktop
