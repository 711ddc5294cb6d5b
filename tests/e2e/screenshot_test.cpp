#include "player_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "clips.h"

namespace e2e {
namespace {

// Pictures whose every pixel changes from one to the next (testsrc2) for 12 s, at 25 a second, with a
// subtitle at the bottom the whole time; flagged default, so it shows from the start.
std::filesystem::path const& subtitled_clip() {
    static std::filesystem::path const made = [] {
        auto srt = clip_folder() / "shot.srt";
        std::string command =
            "printf '1\\n00:00:00,000 --> 00:00:12,000\\nSaved with the picture\\n' > '" + srt.string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path{};
        return make_clip("shot.mkv", "-f lavfi -i testsrc2=size=320x240:rate=25 -i '" + srt.string() +
                                         "' -t 12 -map 0:v -map 1:s -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                                         "-c:s srt -disposition:s:0 default");
    }();
    return made;
}

// The same pictures with pixels twice as wide as high: shown, and saved, at 640x240.
std::filesystem::path const& wide_pixels_clip() {
    static std::filesystem::path const made =
        make_clip("wide-pixels.mp4",
                  "-f lavfi -i testsrc2=size=320x240:rate=25 -t 12 -vf setsar=2/1 "
                  "-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    return made;
}

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// What ffmpeg reads from a picture file or makes of a clip's picture `frame` at width x height, as
// packed RGB; empty when it could not.
rgb_picture ffmpeg_rgb(std::string const& input, std::string const& filters, int width, int height) {
    auto out = clip_folder() / ("rgb-" + std::to_string(std::rand()) + ".rgb");
    std::string command = "ffmpeg -nostdin -v error -y -i '" + input + "' " + filters +
                          " -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + out.string() + "'";
    rgb_picture picture{width, height, {}};
    if (std::system(command.c_str()) != 0) return picture;
    std::ifstream in{out, std::ios::binary};
    picture.rgb.assign(std::istreambuf_iterator<char>{in}, {});
    std::filesystem::remove(out);
    return picture;
}

// The size of a picture file as ffprobe reads it, "WxH".
std::string size_of(desktop_session const& desktop, std::filesystem::path const& file) {
    auto size =
        desktop.run("ffprobe -v error -show_entries stream=width,height -of csv=s=x:p=0 '" + file.string() + "'");
    return size ? size->substr(0, size->find('\n')) : "";
}

// How close two pictures of one size are, channel by channel inside the rows [top, bottom).
struct closeness {
    double mean = 255;     // levels
    double off_share = 1;  // the share of pixels with a channel more than `far` levels off
};
closeness compare(rgb_picture const& a, rgb_picture const& b, int top, int bottom, int far = 12) {
    closeness found;
    if (a.rgb.size() != b.rgb.size() || a.rgb.size() != static_cast<std::size_t>(a.width) * a.height * 3) return found;
    double sum = 0;
    std::size_t off = 0, pixels = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width; ++x, ++pixels) {
            std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
            bool far_off = false;
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(a.rgb[at + c] - b.rgb[at + c]);
                sum += d;
                far_off = far_off || d > far;
            }
            off += far_off;
        }
    found.mean = sum / (3.0 * static_cast<double>(pixels));
    found.off_share = static_cast<double>(off) / static_cast<double>(pixels);
    return found;
}

// Near-white pixels inside the rows [top, bottom): subtitle text, which testsrc2 does not show there.
std::size_t white_pixels(rgb_picture const& picture, int top, int bottom) {
    std::size_t count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x) {
            auto const* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            count += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    return count;
}

class Screenshots : public PlayingClip {
protected:
    std::filesystem::path home() const { return desktop->folder() / "home"; }

    // Pauses on a picture that has stopped moving.
    void pause_still() {
        key("period");
        ASSERT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Paused'") != std::string::npos; }));
        ASSERT_TRUE(eventually([&] { return still(*desktop, media); })) << "the picture went on moving";
    }

    // Presses the key and waits for the message that says where the screenshot went: the file,
    // which must be new in `folder`.
    std::filesystem::path shoot(std::string const& keys, std::filesystem::path const& folder) {
        std::vector<std::filesystem::path> before;
        if (std::filesystem::exists(folder))
            for (auto const& entry : std::filesystem::directory_iterator{folder}) before.push_back(entry.path());
        key(keys);
        std::optional<accessible> said;
        EXPECT_TRUE(eventually([&] {
            said = find_text("Screenshot saved to " + folder.string() + "/");
            return said.has_value();
        })) << "no message said where the screenshot went";
        if (!said) return {};
        std::string text = said->name.find("Screenshot saved") != std::string::npos ? said->name : said->text;
        std::filesystem::path path = text.substr(text.find(folder.string()));
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(std::find(before.begin(), before.end(), path), before.end()) << "written over " << path;
        return path;
    }

    // The picture the file holds at that size and time (from its name "... 0:00:02.360.png").
    static int frame_of(std::filesystem::path const& shot) {
        std::smatch time;
        std::string name = shot.filename().string();
        if (!std::regex_search(name, time, std::regex{" ([0-9]+):([0-9]{2}):([0-9]{2})\\.([0-9]{3})"})) return -1;
        int hours = std::stoi(time[1]), minutes = std::stoi(time[2]), seconds = std::stoi(time[3]);
        int ms = std::stoi(time[4]);
        return ((hours * 60 + minutes) * 60 + seconds) * 25 + ms / 40;
    }
};

class SubtitledScreenshots : public Screenshots {
protected:
    std::filesystem::path const& playing() const override { return subtitled_clip(); }
};

// A paused picture is saved as it is shown, at the video's size, in its own colours: ffmpeg's
// decode of the same picture, pixel by pixel. With s the subtitle shown is drawn on it at the
// bottom; S saves the same picture without it. Both go to the pictures folder that the desktop's
// user-dirs.dirs names, into its Screenshots, made then; the second of a name does not replace the
// first.
TEST_F(SubtitledScreenshots, PausedPictureIsSavedAsShownWithAndWithoutSubtitles) {
    std::filesystem::create_directories(home() / ".config");
    std::ofstream{home() / ".config" / "user-dirs.dirs"} << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    auto folder = home() / "Bilder" / "Screenshots";
    pause_still();
    ASSERT_TRUE(eventually([&] { return find_text("Saved with the picture").has_value(); }))
        << "the subtitle is not shown";

    auto with = shoot("s", folder);
    auto without = shoot("S", folder);
    ASSERT_FALSE(with.empty() || without.empty());
    EXPECT_NE(with, without);
    EXPECT_EQ(with.filename().string().rfind("shot 0:00:", 0), 0u) << with;
    EXPECT_EQ(frame_of(with), frame_of(without)) << "two pictures saved for one shown";
    int frame = frame_of(with);
    ASSERT_GE(frame, 0) << with;
    // The same picture's name again takes a number.
    std::string first = with.filename().string();
    EXPECT_EQ(without.filename().string(), first.substr(0, first.size() - 4) + " (2).png");
    auto again = shoot("S", folder);
    EXPECT_EQ(again.filename().string(), first.substr(0, first.size() - 4) + " (3).png");

    auto expected = ffmpeg_rgb(subtitled_clip().string(),
                               "-vf \"select=eq(n\\," + std::to_string(frame) + ")\" -vsync 0", 320, 240);
    ASSERT_EQ(expected.rgb.size(), 320u * 240 * 3) << "ffmpeg gave no picture " << frame;
    for (auto const& shot : {with, without}) {
        SCOPED_TRACE(shot.filename().string());
        EXPECT_EQ(size_of(*desktop, shot), "320x240");
        auto saved = ffmpeg_rgb(shot.string(), "", 320, 240);
        // Above the subtitle the picture is ffmpeg's, within a few levels.
        closeness above = compare(saved, expected, 0, 160);
        EXPECT_LT(above.mean, 2.5);
        EXPECT_LT(above.off_share, 0.01);
        bool subtitled = shot == with;
        // testsrc2 holds no white in its bottom third; the subtitle's letters are white there.
        EXPECT_EQ(white_pixels(saved, 170, 240) > 100, subtitled) << white_pixels(saved, 170, 240) << " white pixels";
        if (!subtitled) {
            closeness whole = compare(saved, expected, 0, 240);
            EXPECT_LT(whole.mean, 2.5);
            EXPECT_LT(whole.off_share, 0.01);
        }
    }
}

class WidePixelScreenshots : public Screenshots {
protected:
    std::filesystem::path const& playing() const override { return wide_pixels_clip(); }
};

// The same pictures with a display matrix turning them a quarter clockwise: saved upright, 240x320.
std::filesystem::path const& turned_clip() {
    static std::filesystem::path const made = [] {
        auto upright = make_clip("upright.mp4",
                                 "-f lavfi -i testsrc2=size=320x240:rate=25 -t 12 "
                                 "-c:v libx264 -preset veryfast -pix_fmt yuv420p");
        if (upright.empty()) return upright;
        return make_clip("turned.mp4", "-i '" + upright.string() + "' -c copy -metadata:s:v:0 rotate=90");
    }();
    return made;
}

struct shape_case {
    char const* name;
    std::filesystem::path const& (*clip)();
    int width, height;  // as shown
    // What makes ffmpeg's picture as the player shows it, after its own turn by the display matrix:
    // the player widens 4:2:0 bilinearly, then makes it RGB.
    char const* filters;
};

void PrintTo(shape_case const& c, std::ostream* out) { *out << c.name; }

class ShapedScreenshots : public Screenshots, public ::testing::WithParamInterface<shape_case> {
protected:
    std::filesystem::path const& playing() const override { return GetParam().clip(); }
};

// A picture stepped to is saved, not the one decoded after it, at the shape it is shown in, in
// ~/Pictures/Screenshots where the desktop names no pictures folder.
TEST_P(ShapedScreenshots, SteppedPictureIsSavedAtItsDisplaySize) {
    auto const& c = GetParam();
    auto folder = home() / "Pictures" / "Screenshots";
    pause_still();
    key("period");
    key("period");
    auto shot = shoot("S", folder);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(size_of(*desktop, shot), std::to_string(c.width) + "x" + std::to_string(c.height));
    int frame = frame_of(shot);
    ASSERT_GE(frame, 0) << shot;
    auto saved = ffmpeg_rgb(shot.string(), "", c.width, c.height);
    auto ffmpeg_picture = [&](int n) {
        return ffmpeg_rgb(c.clip().string(),
                          "-vf \"select=eq(n\\," + std::to_string(n) + ")" + c.filters + "\" -vsync 0", c.width,
                          c.height);
    };
    auto expected = ffmpeg_picture(frame);
    ASSERT_EQ(expected.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3)
        << "ffmpeg gave no picture " << frame;
    closeness whole = compare(saved, expected, 0, c.height);
    EXPECT_LT(whole.mean, 2.5);
    EXPECT_LT(whole.off_share, 0.01) << "mean " << whole.mean;
    // The pictures before and after differ from it: it is that very picture.
    for (int other : {frame - 1, frame + 1})
        EXPECT_GT(compare(saved, ffmpeg_picture(other), 0, c.height).mean, whole.mean + 2) << "picture " << other;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapedScreenshots,
                         ::testing::Values(shape_case{"WidePixels", wide_pixels_clip, 640, 240,
                                                      ",scale=640:240:flags=bilinear,format=yuv420p"},
                                           shape_case{"Turned", turned_clip, 240, 320, ""}),
                         [](auto const& info) { return std::string{info.param.name}; });

// Where the pictures folder cannot hold a Screenshots folder the picture goes into the pictures
// folder itself; where no folder can be made the message says so, with the folder and the reason, and
// playback goes on as it was.
TEST_F(WidePixelScreenshots, AFolderThatCannotBeMadeIsSaidAndTheNextShotGoesBeside) {
    std::filesystem::create_directories(home() / ".config");
    std::ofstream{home() / ".config" / "user-dirs.dirs"} << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    std::ofstream{home() / "Shots"} << "a file where the folder would be";
    pause_still();
    key("S");
    EXPECT_TRUE(eventually([&] {
        return find_text("The screenshot could not be saved to " + (home() / "Shots" / "Screenshots").string() +
                         ": Not a directory")
            .has_value();
    })) << "no message said why";
    EXPECT_TRUE(std::filesystem::is_regular_file(home() / "Shots"));

    std::filesystem::remove(home() / "Shots");
    std::filesystem::create_directories(home() / "Shots");
    std::ofstream{home() / "Shots" / "Screenshots"} << "a file where the folder would be";
    auto shot = shoot("S", home() / "Shots");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.parent_path(), home() / "Shots");
    EXPECT_EQ(size_of(*desktop, shot), "640x240");
    EXPECT_NE(mpris_get("PlaybackStatus").find("'Paused'"), std::string::npos);
}

}  // namespace
}  // namespace e2e
