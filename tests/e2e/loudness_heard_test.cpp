// Evening out the loudness as the sound device plays it, in the real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Six seconds of a quiet tone (34 dB down) and six of a loud one (3 dB down), as 32-bit float PCM,
// with pictures alongside.
std::filesystem::path const& quiet_loud_clip() {
    static std::filesystem::path const made = make_clip(
        "quiet-loud.mkv",
        "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi "
        "-i \"aevalsrc='if(lt(t,6),0.02,0.7)*sin(2*PI*440*t)|if(lt(t,6),0.02,0.7)*sin(2*PI*550*t)':s=48000:d=12\" "
        "-t 12 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a pcm_f32le");
    return made;
}

// The typical level, in dB below full scale, of the first channel from `begin` to `end` seconds of
// what was heard: the median of its RMS over 50 ms windows.
double level(std::vector<float> const& heard, double begin, double end) {
    constexpr std::size_t rate = 48000, window = rate / 20;
    std::vector<double> levels;
    for (auto at = static_cast<std::size_t>(begin * rate); at + window <= static_cast<std::size_t>(end * rate) &&
                                                          (at + window) * 2 <= heard.size();
         at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) sum += double(heard[2 * i]) * heard[2 * i];
        levels.push_back(std::sqrt(sum / window));
    }
    if (levels.empty()) return -200;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return 20 * std::log10(std::max(levels[levels.size() / 2], 1e-10));
}

class LoudnessHeard : public PlayerWindow {};

// With the switch kept on from the last run, what the sound device plays of a quiet passage and a
// loud one comes out near one level, never past full scale; the clip itself has them 31 dB apart.
TEST_F(LoudnessHeard, QuietAndLoudPassagesAreHeardAtOneLevel) {
    ASSERT_FALSE(quiet_loud_clip().empty()) << "ffmpeg could not make the clip";
    player.stop();
    auto state = desktop->folder() / "home" / ".local" / "state" / "tavolinquester";
    ASSERT_TRUE(desktop->run("mkdir -p '" + state.string() +
                             "' && printf \"# Tavolinquester's state: written by the player when it changes, read "
                             "when it starts.\\nvolume 1\\neven-loudness 1\\n\" > '" +
                             (state / "state").string() + "'"))
        << "the state file could not be written";
    auto played = desktop->folder() / "played.raw";
    restart_hearing(played);
    type(quiet_loud_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    // Heard from its first sound to 11.5 s past it.
    std::vector<float> heard;
    std::size_t first = 0;
    ASSERT_TRUE(eventually(
        [&] {
            heard = samples_in(played);
            first = 0;
            while (first < heard.size() && std::abs(heard[first]) < 1e-4f) ++first;
            return heard.size() >= first + 2 * 48000 * 23 / 2;
        },
        40s))
        << "the clip was not heard to its loud end";
    std::vector<float> from_start(heard.begin() + static_cast<std::ptrdiff_t>(first & ~std::size_t{1}), heard.end());
    double quiet = level(from_start, 1.5, 5.5), loud = level(from_start, 7.5, 11.5);
    EXPECT_LT(std::abs(loud - quiet), 6) << "quiet " << quiet << " dB, loud " << loud << " dB";
    float peak = 0;
    for (float sample : heard) peak = std::max(peak, std::abs(sample));
    EXPECT_LE(peak, 1.0f);
}

}  // namespace
}  // namespace e2e
