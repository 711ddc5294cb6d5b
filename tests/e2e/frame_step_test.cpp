#include "player_window.h"

#include <regex>
#include <string>

#include "clips.h"

namespace e2e {
namespace {

// Each picture shows its own number in eight columns, the lowest bit at the left: white for a one,
// black for a zero. 10 s at 25 pictures a second, with key frames at 0, 4 and 8 s.
std::filesystem::path const& counting_clip() {
    static std::filesystem::path const made = make_clip(
        "counting.mp4",
        "-f lavfi -i color=c=black:s=320x240:r=25:d=10 -vf "
        "\"format=gray,geq=lum='if(mod(floor(N/pow(2,floor(X/40))),2),255,0)',format=yuv420p\" "
        "-c:v libx264 -preset veryfast -x264-params keyint=100:min-keyint=100:scenecut=0 -movflags +faststart");
    return made;
}

// The picture's number as the window shows it; -1 where a column is neither white nor black (a
// picture in between, or none).
int shown_number(desktop_session const& desktop, accessible const& area) {
    // The 4:3 picture as large as the area allows, in its middle.
    double width = std::min<double>(area.width, area.height * 4.0 / 3.0), height = width * 3.0 / 4.0;
    double left = area.x + (area.width - width) / 2, top = area.y + (area.height - height) / 2;
    auto shot = desktop.screenshot();
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        int x = static_cast<int>(left + width * (bit + 0.5) / 8), y = static_cast<int>(top + height / 2);
        std::uint8_t const* pixel = shot.at(x, y);
        int grey = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (grey > 200)
            number |= 1 << bit;
        else if (grey > 50)
            return -1;
    }
    return number;
}

class FrameSteps : public PlayingClip {
protected:
    std::filesystem::path const& playing() const override { return counting_clip(); }

    // Waits for the picture to show `number` and to stay on it.
    void expect_picture(int number) {
        int seen = -1;
        EXPECT_TRUE(eventually([&] {
            seen = shown_number(*desktop, media);
            return seen == number && still(*desktop, media) && shown_number(*desktop, media) == number;
        })) << "the window shows picture "
            << seen << ", not " << number;
    }
};

// `.` pauses on the picture shown, then each press shows the next one and `,` the one before, also
// where that lies before a key frame (picture 99, decoded from 0 s), with the clock following.
TEST_F(FrameSteps, StepsGoOnePictureForwardAndBackWhilePaused) {
    key("period");
    EXPECT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Paused'") != std::string::npos; }));
    int first = -1;
    ASSERT_TRUE(eventually([&] {
        first = shown_number(*desktop, media);
        return first >= 0 && still(*desktop, media) && shown_number(*desktop, media) == first;
    })) << "the picture did not stop on a number";
    ASSERT_LT(first, 240);
    key("period");
    expect_picture(first + 1);
    key("period");
    expect_picture(first + 2);
    key("comma");
    expect_picture(first + 1);
    if (first > 0) {
        key("comma");
        key("comma");
        expect_picture(first - 1);
    }

    std::smatch track;
    std::string metadata = mpris_get("Metadata");
    ASSERT_TRUE(std::regex_search(metadata, track, std::regex{"'mpris:trackid': <objectpath '([^']+)'>"})) << metadata;
    mpris("org.mpris.MediaPlayer2.Player.SetPosition " + track[1].str() + " 4000000");
    expect_picture(100);
    EXPECT_TRUE(eventually([&] { return time_played() == 4; }));
    key("comma");
    expect_picture(99);
    EXPECT_TRUE(eventually([&] { return time_played() == 3; })) << "the clock says " << time_played() << " s";
    key("period");
    expect_picture(100);
    key("period");
    expect_picture(101);
    EXPECT_NE(mpris_get("PlaybackStatus").find("'Paused'"), std::string::npos);
}

}  // namespace
}  // namespace e2e
