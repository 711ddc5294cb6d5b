#include "player_window.h"

#include <cstdlib>
#include <string>

#include "clips.h"

namespace e2e {
namespace {

// A flat colour made as RGB and turned into 4:2:0 losslessly with one matrix and range: the window
// shows the colour it was made of.
struct colour_case {
    char const* name;
    char const* size;
    char const* matrix;  // as ffmpeg's scale filter names it
    char const* range;   // tv (limited) or pc (full)
    char const* tags;    // what the stream says of it; empty: nothing
};

void PrintTo(colour_case const& c, std::ostream* out) { *out << c.name; }

// 0x00C000: the colour the BT.601 and BT.709 matrices tell furthest apart.
constexpr int made[3] = {0x00, 0xC0, 0x00};
// Within ffmpeg's own round trip of the clip (two levels) and one more.
constexpr int levels = 3;

class WindowColour : public PlayerWindow, public ::testing::WithParamInterface<colour_case> {};

TEST_P(WindowColour, TheWindowShowsTheColourThePictureWasMadeOf) {
    colour_case const& c = GetParam();
    auto clip = make_clip(std::string{"flat-"} + c.name + ".mkv",
                          std::string{"-f lavfi -i color=c=0x00C000:s="} + c.size +
                              ":r=25:d=2,format=rgb24 -vf scale=out_color_matrix=" + c.matrix +
                              ":out_range=" + c.range + ",format=yuv420p -c:v libx264 -preset veryfast -qp 0 " +
                              c.tags);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    type(clip.string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto area = media_area();
    ASSERT_TRUE(area) << "no media area in the accessible tree";
    int seen[3] = {-1, -1, -1};
    auto shows_it = [&] {
        auto shot = desktop->screenshot();
        std::uint8_t const* middle = shot.at(area->x + area->width / 2, area->y + area->height / 2);
        bool close = true;
        for (int i = 0; i < 3; ++i) {
            seen[i] = middle[i];
            close = close && std::abs(seen[i] - made[i]) <= levels;
        }
        return close;
    };
    EXPECT_TRUE(eventually(shows_it)) << "the middle of the picture is " << seen[0] << "," << seen[1] << ","
                                      << seen[2] << ", not 0,192,0";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, WindowColour,
    ::testing::Values(colour_case{"Bt709", "1280x720", "bt709", "tv", "-colorspace bt709 -color_range tv"},
                      colour_case{"UntaggedSdIsBt601", "640x480", "bt601", "tv", ""},
                      colour_case{"FullRange", "1280x720", "bt709", "pc", "-colorspace bt709 -color_range pc"}),
    [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace e2e
