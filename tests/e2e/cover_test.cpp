#include "player_window.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "clips.h"

namespace e2e {
namespace {

// A song with a red cover of 300 by 200 pixels inside it, tagged with its title, artist and album.
std::filesystem::path const& cover_song() {
    static std::filesystem::path const made =
        make_clip("cover song.flac",
                  "-f lavfi -i sine=frequency=440 -f lavfi -i color=c=0xC00000:size=300x200 -t 10 -map 0:a -map 1:v "
                  "-frames:v 1 -c:a flac -c:v mjpeg -disposition:v attached_pic -metadata title='Cover Song' "
                  "-metadata artist='Ada Artist' -metadata album='Red Album'");
    return made;
}

std::string read(std::filesystem::path const& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// Where the screenshot shows the cover's red inside the rectangle: its bounds, and how many of the
// pixels within them are that red.
struct red_patch {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
    long red_inside = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

bool cover_red(std::uint8_t const* rgb) {
    // JPEG keeps a flat colour within a few levels.
    return std::abs(rgb[0] - 0xC0) <= 12 && rgb[1] <= 12 && rgb[2] <= 12;
}

red_patch find_red(picture const& shot, accessible const& area) {
    red_patch patch;
    for (int y = area.y; y < area.y + area.height && y < shot.height; ++y)
        for (int x = area.x; x < area.x + area.width && x < shot.width; ++x) {
            if (!cover_red(shot.at(x, y))) continue;
            if (patch.left < 0 || x < patch.left) patch.left = x;
            if (patch.top < 0) patch.top = y;
            patch.right = std::max(patch.right, x);
            patch.bottom = y;
        }
    for (int y = patch.top; patch.left >= 0 && y <= patch.bottom; ++y)
        for (int x = patch.left; x <= patch.right; ++x) patch.red_inside += cover_red(shot.at(x, y));
    return patch;
}

// A song's cover fills the media area, kept to its shape, with its title, artist and album under
// it; MPRIS names the artist and album and the cover's file.
TEST_F(PlayerWindow, ASongShowsItsCoverArtistAndAlbumAndMprisNamesThem) {
    ASSERT_FALSE(cover_song().empty()) << "ffmpeg could not make the clip";
    type(cover_song().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    ASSERT_TRUE(eventually([&] {
        return find_text("Ada Artist") && find_text("Red Album") && find_text("Cover Song");
    })) << "the title, artist and album were not shown";
    auto area = media_area();
    ASSERT_TRUE(area) << "no media area in the accessible tree";

    red_patch patch;
    // The cover is as large as the area allows: its full width or its height but for the margins.
    auto fills = [&] {
        patch = find_red(desktop->screenshot(), *area);
        return patch.left >= 0 && (patch.width() >= area->width * 6 / 10 || patch.height() >= area->height * 6 / 10);
    };
    ASSERT_TRUE(eventually(fills)) << "no large red cover in the media area: red from " << patch.left << ","
                                   << patch.top << " to " << patch.right << "," << patch.bottom << " of an area "
                                   << area->width << "x" << area->height;
    EXPECT_GE(patch.red_inside, static_cast<long>(patch.width()) * patch.height() * 99 / 100)
        << "the red is no solid rectangle";
    // Kept to its shape (3:2, within a pixel's rounding), centred across the area.
    EXPECT_NEAR(static_cast<double>(patch.width()) / patch.height(), 1.5, 0.02)
        << patch.width() << "x" << patch.height();
    EXPECT_NEAR(patch.left + patch.width() / 2.0, area->x + area->width / 2.0, 3);
    // The words under it (the window's title names the song too).
    auto nodes = tree();
    for (std::string text : {"Cover Song", "Ada Artist", "Red Album"}) {
        auto label = std::find_if(nodes.begin(), nodes.end(), [&](accessible const& node) {
            return node.role == "label" && (node.name == text || node.text == text);
        });
        ASSERT_NE(label, nodes.end()) << text;
        EXPECT_GT(label->y, patch.bottom) << text << " is not under the cover";
    }

    std::string metadata = mpris_get("Metadata");
    EXPECT_NE(metadata.find("'xesam:artist': <['Ada Artist']>"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("'xesam:album': <'Red Album'>"), std::string::npos) << metadata;
    std::smatch art;
    ASSERT_TRUE(std::regex_search(metadata, art, std::regex{"'mpris:artUrl': <'file://([^']+)'>"})) << metadata;
    std::filesystem::path file = art[1].str();
    EXPECT_EQ(file.parent_path(), desktop->folder() / "home" / ".cache" / "tavolinquester" / "covers");
    EXPECT_EQ(file.extension(), ".jpg");
    // The file holds the picture as the song holds it.
    auto extracted = clip_folder() / "cover song.jpg";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + cover_song().string() + "' -an -c:v copy -f image2 '" +
                           extracted.string() + "'")
                              .c_str()),
              0);
    EXPECT_EQ(read(file), read(extracted));
}

}  // namespace
}  // namespace e2e
