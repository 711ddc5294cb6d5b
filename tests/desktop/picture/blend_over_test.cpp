#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/picture/covering_images.h"

namespace {

using platform::desktop::blend_over;
using platform::desktop::overlay_image;

// A 6×4 opaque picture of one grey, rows padded to 8 pixels as the component spaces them.
struct grey_picture {
    static constexpr int width = 6, height = 4, stride = 8 * 4;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(stride * height, 0);
    grey_picture() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint8_t* p = at(x, y);
                p[0] = p[1] = p[2] = x < width ? 200 : 7;  // 7: the padding, never written
                p[3] = 255;
            }
    }
    std::uint8_t* at(int x, int y) { return bytes.data() + y * stride + x * 4; }
};

// What "over" gives for one channel of a premultiplied overlay on an opaque picture.
int over(int overlay, int alpha, int picture) { return overlay + (picture * (255 - alpha) + 127) / 255; }

TEST(BlendOver, DrawsPremultipliedPixelsOverThePictureOnlyWhereItMay) {
    // A 3×3 overlay: opaque red, half-transparent dark blue, and clear, one per row.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t const rows[3][4] = {{0, 0, 255, 255}, {64, 0, 0, 128}, {0, 0, 0, 0}};
            pixels.insert(pixels.end(), rows[y], rows[y] + 4);
        }
    overlay_image image{pixels.data(), 3 * 4, 3, 3};

    struct placed {
        char const* name;
        int x, y;                      // where the overlay's corner lies on the picture
        cairo_rectangle_int_t within;  // where it may draw
    };
    for (auto const& c : {placed{"inside", 1, 0, {0, 0, 6, 4}}, placed{"past the top-left", -1, -1, {0, 0, 6, 4}},
                          placed{"past the bottom-right", 4, 2, {0, 0, 6, 4}},
                          placed{"past the right, allowed beyond it", 4, 2, {0, 0, 8, 8}},
                          placed{"clipped by the part written", 1, 0, {2, 0, 1, 4}}}) {
        SCOPED_TRACE(c.name);
        grey_picture picture;
        blend_over(picture.bytes.data(), picture.stride, picture.width, picture.height, image, c.x, c.y, c.within);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint8_t const* p = picture.at(x, y);
                int ox = x - c.x, oy = y - c.y;
                bool drawn = x < picture.width && ox >= 0 && ox < 3 && oy >= 0 && oy < 3 && x >= c.within.x &&
                             x < c.within.x + c.within.width && y >= c.within.y && y < c.within.y + c.within.height;
                int base = x < picture.width ? 200 : 7;
                int b = base, g = base, r = base;
                if (drawn && oy == 0) b = 0, g = 0, r = 255;
                if (drawn && oy == 1) b = over(64, 128, base), g = over(0, 128, base), r = over(0, 128, base);
                EXPECT_EQ(p[0], b) << "blue at " << x << "," << y;
                EXPECT_EQ(p[1], g) << "green at " << x << "," << y;
                EXPECT_EQ(p[2], r) << "red at " << x << "," << y;
                EXPECT_EQ(p[3], 255) << "alpha at " << x << "," << y;
            }
    }
}

}  // namespace
