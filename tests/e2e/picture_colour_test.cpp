#include "player_window.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Plays a clip typed into the address box and waits until the middle of the media area shows
// `expected` within `levels`.
class ColourOnScreen : public PlayerWindow {
protected:
    void expect_the_middle_to_show(std::filesystem::path const& clip, std::array<int, 3> expected) {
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
                close = close && std::abs(seen[i] - expected[i]) <= levels;
            }
            return close;
        };
        EXPECT_TRUE(eventually(shows_it)) << "the middle of the picture is " << seen[0] << "," << seen[1] << ","
                                          << seen[2] << ", not " << expected[0] << "," << expected[1] << ","
                                          << expected[2];
    }
};

class WindowColour : public ColourOnScreen, public ::testing::WithParamInterface<colour_case> {};

TEST_P(WindowColour, TheWindowShowsTheColourThePictureWasMadeOf) {
    colour_case const& c = GetParam();
    auto clip = make_clip(std::string{"flat-"} + c.name + ".mkv",
                          std::string{"-f lavfi -i color=c=0x00C000:s="} + c.size +
                              ":r=25:d=2,format=rgb24 -vf scale=out_color_matrix=" + c.matrix +
                              ":out_range=" + c.range + ",format=yuv420p -c:v libx264 -preset veryfast -qp 0 " +
                              c.tags);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    expect_the_middle_to_show(clip, {made[0], made[1], made[2]});
}

INSTANTIATE_TEST_SUITE_P(
    Clips, WindowColour,
    ::testing::Values(colour_case{"Bt709", "1280x720", "bt709", "tv", "-colorspace bt709 -color_range tv"},
                      colour_case{"UntaggedSdIsBt601", "640x480", "bt601", "tv", ""},
                      colour_case{"FullRange", "1280x720", "bt709", "pc", "-colorspace bt709 -color_range pc"}),
    [](auto const& info) { return std::string{info.param.name}; });

// A flat PQ colour of about 500 cd/m² (a bright orange) in BT.2020, with the light levels x265 writes:
// the window shows what ffmpeg's own filters make of it (into linear light, BT.709's primaries,
// Möbius's curve, BT.709's transfer: 251,138,90), not the raw signal (168,144,120).
TEST_F(ColourOnScreen, AnHdrPictureIsShownToneMappedAsFfmpegsFiltersDo) {
    auto clip = make_clip(
        "pq-flat.mkv",
        "-f lavfi -i color=c=0xA89078:s=1280x720:r=25:d=2,format=rgb24 "
        "-vf scale=out_color_matrix=bt2020:out_range=tv,format=yuv420p10le -c:v libx265 -preset ultrafast "
        "-x265-params 'log-level=error:lossless=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)"
        "WP(15635,16450)L(10000000,1):max-cll=1000,400' "
        "-colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084 -color_range tv");
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    auto reference = make_clip("pq-flat.rgb", "-i '" + clip.string() +
                                                  "' -frames:v 1 -vf \"zscale=t=linear:npl=100,format=gbrpf32le,"
                                                  "zscale=p=bt709,tonemap=mobius:desat=0,zscale=t=bt709:m=gbr:r=full,"
                                                  "format=gbrp\" -pix_fmt rgb24 -f rawvideo");
    ASSERT_FALSE(reference.empty()) << "ffmpeg could not tone-map the clip";
    std::ifstream in{reference, std::ios::binary};
    std::vector<char> made{std::istreambuf_iterator<char>{in}, {}};
    ASSERT_EQ(made.size(), std::size_t{1280} * 720 * 3);
    // As for SDR colours, and the chain's ordered dither moves one pixel by up to a level: within three.
    expect_the_middle_to_show(clip, {static_cast<unsigned char>(made[0]), static_cast<unsigned char>(made[1]),
                                     static_cast<unsigned char>(made[2])});
}

}  // namespace
}  // namespace e2e
