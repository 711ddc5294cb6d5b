#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "clips.h"
#include "desktop_session.h"

// The player under a Wayland compositor: Debian's weston with its headless backend, drawing with
// pixman so that its screen can be photographed (weston-screenshooter, allowed by --debug). There
// is no xdotool there: the clip is given on the command line.
namespace e2e {
namespace {

class WaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavolinquester-wayland-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "run");
        ::chmod((folder_ / "run").c_str(), 0700);
        std::filesystem::create_directories(folder_ / "home");
        compositor_ = process{{"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=wayland-e2e",
                               "--width=1024", "--height=768", "--debug", "--idle-time=0"},
                              environment(),
                              folder_ / "weston.log"};
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "run" / "wayland-e2e"); }, 20s))
            << "weston did not start (see " << (folder_ / "weston.log") << ")";
    }
    void TearDown() override {
        player_.stop();
        compositor_.stop();
        auto reports = tsan_reports(folder_);
        if (!reports.empty()) ADD_FAILURE() << "ThreadSanitizer reported in the player:\n" << reports;
        std::error_code ignored;
        if (reports.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::map<std::string, std::string> environment() const {
        auto variables = sanitizer_environment(folder_);
        variables.merge(std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", (folder_ / "run").string()},
                {"WAYLAND_DISPLAY", "wayland-e2e"},
                {"GDK_BACKEND", "wayland"},
                {"DISPLAY", ""},
                {"HOME", (folder_ / "home").string()},
                {"XDG_STATE_HOME", (folder_ / "home" / ".local" / "state").string()},
                {"GSETTINGS_BACKEND", "memory"},
                {"GSK_RENDERER", "cairo"},
                {"SDL_AUDIODRIVER", "dummy"}});
        return variables;
    }

    // A command's standard output, run in the desktop's folder and environment.
    std::optional<std::string> run(std::string const& command) const {
        std::string line = "cd '" + folder_.string() + "' && env";
        for (auto const& [name, value] : environment()) line += " " + name + "='" + value + "'";
        line += " timeout 15 sh -c \"" + command + "\" 2>>'" + (folder_ / "commands.log").string() + "'";
        FILE* pipe = ::popen(line.c_str(), "r");
        if (!pipe) return std::nullopt;
        std::string output;
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        return ::pclose(pipe) == 0 ? std::optional<std::string>{output} : std::nullopt;
    }

    // The compositor's screen as a PNG file, a new one each time; empty when none could be taken.
    std::filesystem::path screenshot() const {
        for (auto const& entry : std::filesystem::directory_iterator{folder_})
            if (entry.path().filename().string().rfind("wayland-screenshot", 0) == 0) std::filesystem::remove(entry);
        if (!run("weston-screenshooter")) return {};
        for (auto const& entry : std::filesystem::directory_iterator{folder_})
            if (entry.path().filename().string().rfind("wayland-screenshot", 0) == 0) {
                auto kept = folder_ / ("shot-" + std::to_string(++shots_) + ".png");
                std::filesystem::rename(entry, kept);
                return kept;
            }
        return {};
    }

    // How many pixels of the region differ between two looks a moment apart, and how bright the
    // second look is there (0 to 1); nothing when no look could be taken.
    struct looks {
        double differing;
        double brightness;
    };
    std::optional<looks> two_looks(std::string const& region) const {
        auto first = screenshot();
        std::this_thread::sleep_for(300ms);
        auto second = screenshot();
        if (first.empty() || second.empty()) return std::nullopt;
        // ImageMagick's compare counts the differing pixels on standard error, and answers 1 when any differ.
        auto differing = run("compare -metric AE -extract " + region + " '" + first.string() + "' '" + second.string() +
                             "' null: 2>&1; true");
        auto brightness =
            run("convert '" + second.string() + "' -crop " + region + " -colorspace Gray -format '%[fx:mean]' info:");
        if (!differing || !brightness) return std::nullopt;
        return looks{std::atof(differing->c_str()), std::atof(brightness->c_str())};
    }

    std::filesystem::path folder_;
    process compositor_;
    process player_;
    mutable int shots_ = 0;
};

TEST_F(WaylandDesktop, AClipGivenOnTheCommandLinePlaysMovingPictures) {
    ASSERT_FALSE(long_clip().empty()) << "ffmpeg could not make the clip";
    // The middle of the screen, where the window shows its picture; still once the shell has settled.
    std::string const middle = "400x240+300+220";
    ASSERT_TRUE(eventually(
        [&] {
            auto seen = two_looks(middle);
            return seen && seen->differing == 0;
        },
        30s))
        << "the compositor's screen never came to rest";
    // The player's own session bus, as a desktop session has one.
    player_ =
        process{{"dbus-run-session", "--", E2E_PLAYER, long_clip().string()}, environment(), folder_ / "player.log"};
    // Moving in three pairs of looks in a row: a window that appears, or a dialog, changes the screen
    // once and then rests.
    int moving = 0;
    EXPECT_TRUE(eventually(
        [&] {
            auto seen = two_looks(middle);
            moving = seen && seen->differing > 2000 && seen->brightness > 0.15 ? moving + 1 : 0;
            return moving == 3;
        },
        30s))
        << "no moving pictures on the Wayland screen (see " << (folder_ / "player.log") << ")";
    EXPECT_TRUE(player_.running());
}

}  // namespace
}  // namespace e2e
