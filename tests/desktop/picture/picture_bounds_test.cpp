#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/picture/video_paintable.h"

// Where a picture lies in its area: whole and centred when fitted, centred and covering the area,
// cut at its edges, when filling; on whole pixels either way.
namespace {

TEST(DesktopPictureBounds, FitsOrCoversTheAreaCentred) {
    struct Case {
        char const* name;
        double width, height;       // the area, logical pixels
        int picture_width, picture_height;
        int scale;
        bool fill;
        float x, y, drawn_width, drawn_height;
    };
    for (auto const& c : std::vector<Case>{
             {"fitted, bars beside", 960, 540, 720, 540, 1, false, 120, 0, 720, 540},
             {"fitted, larger than the area: shrunk", 480, 270, 720, 540, 1, false, 60, 0, 360, 270},
             {"filling a wide area: cut top and bottom", 960, 540, 960, 720, 1, true, 0, -90, 960, 720},
             {"filling a tall area: cut left and right", 400, 600, 800, 600, 1, true, -200, 0, 800, 600},
             {"filling, decoded before a shrink: shrunk until it covers", 480, 270, 960, 720, 1, true, 0, -45, 480,
              360},
             {"filling, decoded before a growth: 1:1 with bars", 1920, 1080, 960, 720, 1, true, 480, 180, 960, 720},
             {"filling at two device pixels to one", 480, 270, 960, 720, 2, true, 0, -45, 480, 360},
         }) {
        SCOPED_TRACE(c.name);
        graphene_rect_t bounds = platform::desktop::picture_bounds(c.width, c.height, c.picture_width,
                                                                   c.picture_height, c.scale, c.fill);
        EXPECT_FLOAT_EQ(bounds.origin.x, c.x);
        EXPECT_FLOAT_EQ(bounds.origin.y, c.y);
        EXPECT_FLOAT_EQ(bounds.size.width, c.drawn_width);
        EXPECT_FLOAT_EQ(bounds.size.height, c.drawn_height);
    }
}

}  // namespace
