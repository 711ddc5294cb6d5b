/*
 * Runs the built player through the shell and judges it by its exit status and printed text. run()
 * gathers both for every test, and without_display() builds the command lines for starts that must
 * not find a desktop. The last test does the opposite and supplies a private display and bus, so
 * that the start gets as far as navigation.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The player as a process: started the way a user starts it.
namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;  // standard output and standard error
};

Outcome run(std::string const& command) {
    Outcome outcome;
    // popen hands over standard output only, so the shell is told to send standard error the same
    // way.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    // The output is read to its end before pclose, which would otherwise shut the pipe on a child
    // still writing.
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) outcome.output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1, the same as a failed popen.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Without a desktop session: neither display variable is set.
std::string without_display(std::string const& executable, std::string const& arguments = {}) {
    // The quotes keep a path with spaces whole, while the arguments stay bare for the shell to
    // split: "some arguments" arrives as two.
    return "env -u DISPLAY -u WAYLAND_DISPLAY '" + executable + "' " + arguments;
}

TEST(PlayerProcess, WithoutADisplaySaysHowToRunItUnderXvfbAndFails) {
    auto outcome = run(without_display(TEST_PLAYER_EXECUTABLE, "some arguments"));
    EXPECT_NE(outcome.exitStatus, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("needs a desktop session"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("xvfb-run tavolinquester"), std::string::npos) << outcome.output;
    // The first newline must be the last character. Empty output would also pass here, as npos
    // equals 0 - 1, but the checks above fail on it.
    EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << "one line: " << outcome.output;
}

TEST(PlayerProcess, HelpAndVersionAnswerWithoutAWindow) {
    struct Case {
        std::string argument;
        std::string expected;
    };
    for (auto const& [argument, expected] : {Case{"--help", "Usage: tavolinquester"},
                                             Case{"-h", "Usage: tavolinquester"},
                                             Case{"--version", "tavolinquester " TEST_PLAYER_VERSION "\n"}}) {
        auto outcome = run(without_display(TEST_PLAYER_EXECUTABLE, argument));
        EXPECT_EQ(outcome.exitStatus, 0) << argument << ": " << outcome.output;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(outcome.output.rfind(expected, 0), 0u) << argument << ": " << outcome.output;
    }
}

// On a display of its own (Xvfb) and a session bus of its own, so no running player takes the start.
TEST(PlayerProcess, WithoutItsPackageTheNavigationFailureEndsTheProcess) {
    if (run("command -v xvfb-run && command -v dbus-run-session").exitStatus != 0)
        GTEST_SKIP() << "xvfb-run or dbus-run-session is missing: scripts/install-dependencies installs them";
    auto folder = std::filesystem::temp_directory_path() / ("player-without-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Only the executable is copied, so the page's markup is not beside it.
    std::filesystem::copy_file(TEST_PLAYER_EXECUTABLE, folder / "tavolinquester",
                               std::filesystem::copy_options::overwrite_existing);
    // The -a option picks a free display number, so displays already in use do not get in the way.
    auto outcome = run("dbus-run-session -- xvfb-run -a -s '-screen 0 1024x768x24' env GTK_A11Y=none "
                       "GSETTINGS_BACKEND=memory GSK_RENDERER=cairo '" + (folder / "tavolinquester").string() + "'");
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.output.find("0x80004005: Failed to load Page Tavolinquester.MainPage"), std::string::npos)
        << outcome.output;
    std::filesystem::remove_all(folder);
}

}  // namespace
