// Pictures turned and mirrored as their display matrix says, in the real window, with a subtitle
// upright over the picture as shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"
#include "tests/support/mp4_track_matrix.h"

namespace e2e {
namespace {

// Twelve seconds of four corners, 320x240: red top left, green top right, blue bottom left, white
// bottom right. Each turn and mirror puts them elsewhere.
std::filesystem::path const& quarters_clip() {
    static std::filesystem::path const made =
        make_clip("quarters.mp4",
                  "-f lavfi -i color=c=red:size=320x240:rate=25,drawbox=x=160:w=160:h=120:color=lime:t=fill,"
                  "drawbox=y=120:w=160:h=120:color=blue:t=fill,drawbox=x=160:y=120:w=160:h=120:color=white:t=fill "
                  "-t 12 -c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart");
    return made;
}

// The corners turned a quarter clockwise by the display matrix a "rotate" tag gives, with a SubRip
// file beside it under its name: "Upright line" for the whole clip.
std::filesystem::path const& turned_clip() {
    static std::filesystem::path const made = [] {
        if (quarters_clip().empty()) return std::filesystem::path{};
        auto clip = make_clip("turned.mp4", "-i '" + quarters_clip().string() + "' -c copy -metadata:s:v:0 rotate=270");
        if (clip.empty()) return clip;
        std::string command = "printf '1\\n00:00:00,000 --> 00:00:12,000\\nUpright line\\n' > '" +
                              (clip_folder() / "turned.srt").string() + "'";
        return std::system(command.c_str()) == 0 ? clip : std::filesystem::path{};
    }();
    return made;
}

// The corners mirrored left to right by the matrix in the track header, as a front camera writes it.
std::filesystem::path const& mirrored_clip() {
    static std::filesystem::path const made = [] {
        if (quarters_clip().empty()) return std::filesystem::path{};
        auto clip = clip_folder() / "mirrored.mp4";
        constexpr std::int32_t one = 1 << 16;
        std::array<std::int32_t, 9> mirror{-one, 0, 0, 0, one, 0, 320 * one, 0, 1 << 30};
        return test_support::with_track_matrix(quarters_clip(), clip, mirror) ? clip : std::filesystem::path{};
    }();
    return made;
}

// Where the picture lies on the screen: the rectangle its red, green and blue corners cover (three
// corners cover the whole picture, whichever three they are), and what its corners show, read top
// left, top right, bottom left, bottom right.
struct shown_picture {
    int left = 0, top = 0, right = -1, bottom = -1;
    std::string corners;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

shown_picture look(picture const& screen, accessible const& area) {
    shown_picture seen;
    seen.left = area.x + area.width;
    seen.top = area.y + area.height;
    for (int y = area.y; y < area.y + area.height && y < screen.height; y += 2)
        for (int x = area.x; x < area.x + area.width && x < screen.width; x += 2) {
            char c = colour_of(screen.at(x, y));
            if (c != 'R' && c != 'G' && c != 'B') continue;
            seen.left = std::min(seen.left, x);
            seen.right = std::max(seen.right, x);
            seen.top = std::min(seen.top, y);
            seen.bottom = std::max(seen.bottom, y);
        }
    if (seen.right < seen.left || seen.bottom < seen.top) return seen;
    for (double fy : {0.25, 0.75})
        for (double fx : {0.25, 0.75})
            seen.corners += colour_of(screen.at(seen.left + static_cast<int>(fx * seen.width()),
                                                seen.top + static_cast<int>(fy * seen.height())));
    return seen;
}

class PictureOrientation : public PlayerWindow {
protected:
    // Opens the clip and waits until the window shows the corners as `corners` says.
    shown_picture shows(std::filesystem::path const& clip, std::string const& corners) {
        shown_picture seen;
        if (clip.empty()) {
            ADD_FAILURE() << "the clip could not be made";
            return seen;
        }
        type(clip.string());
        key("Return");
        EXPECT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
        area = media_area();
        if (!area) {
            ADD_FAILURE() << "no media area in the accessible tree";
            return seen;
        }
        EXPECT_TRUE(eventually([&] {
            seen = look(desktop->screenshot(), *area);
            return seen.corners == corners;
        })) << "the corners show "
            << seen.corners << " where " << corners << " belongs";
        return seen;
    }
    std::optional<accessible> area;
};

// Turned a quarter clockwise: blue top left, red top right, white bottom left, green bottom right,
// taller than wide; the sidecar's line upright along the bottom of the picture as shown.
TEST_F(PictureOrientation, ATurnedClipShowsTallWithItsSubtitleUprightAtTheBottom) {
    shown_picture seen = shows(turned_clip(), "BRWG");
    ASSERT_EQ(seen.corners, "BRWG");
    // 240x320; the bar may cover some of the picture's bottom.
    EXPECT_GT(seen.height(), seen.width() * 1.15) << seen.width() << "x" << seen.height() << " is not tall";

    std::optional<accessible> line;
    ASSERT_TRUE(eventually([&] { return (line = find_text("Upright line")).has_value(); }, 20s))
        << "the subtitle never showed";
    auto seek = find_text("Seek");
    ASSERT_TRUE(seek);
    // Upright: one line of text, wider than tall, drawn where its label lies.
    EXPECT_GT(line->width, 2 * line->height) << "the line is " << line->width << "x" << line->height;
    // Over the shown picture, across its middle, in the lowest quarter, above the bar.
    EXPECT_GE(line->x, seen.left - 2);
    EXPECT_LE(line->x + line->width, seen.right + 2);
    EXPECT_NEAR(line->x + line->width / 2.0, (seen.left + seen.right) / 2.0, seen.width() * 0.1);
    EXPECT_GE(line->y, seen.top + seen.height() * 3 / 4) << "the line is not near the bottom of the picture";
    EXPECT_LE(line->y + line->height, seek->y) << "the line runs under the bar";
    auto screen = desktop->screenshot();
    // Clear of the whole band the bar darkens, its theme's margins and all, not only of its buttons:
    // the band starts at the first row down the picture's green right edge that is no longer green.
    int band = line->y;
    while (band < screen.height && colour_of(screen.at(seen.right - 3, band)) == 'G') ++band;
    EXPECT_LE(line->y + line->height, band) << "the line runs into the bar's band";
    int white = 0;
    for (int y = line->y; y < line->y + line->height && y < screen.height; ++y)
        for (int x = line->x; x < line->x + line->width && x < screen.width; ++x) {
            auto const* pixel = screen.at(x, y);
            white += pixel[0] > 230 && pixel[1] > 230 && pixel[2] > 230;
        }
    EXPECT_GT(white, 30) << "no text was drawn where the line's label lies";
}

// Mirrored left to right: green top left, red top right, blue bottom right; as wide as it was made.
TEST_F(PictureOrientation, AMirroredClipShowsMirrored) {
    shown_picture seen = shows(mirrored_clip(), "GRWB");
    ASSERT_EQ(seen.corners, "GRWB");
    EXPECT_GT(seen.width(), seen.height() * 1.15) << seen.width() << "x" << seen.height() << " is not wide";
}

}  // namespace
}  // namespace e2e
