#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

// The player as a process: started the way a user starts it.
namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;  // standard output and standard error
};

Outcome run(std::string const& command) {
    Outcome outcome;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) outcome.output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(PlayerProcess, StartsLoadsThePageAndEndsWithStatusZeroWithoutADisplay) {
    auto outcome = run("'" TEST_PLAYER_EXECUTABLE "' some arguments");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
}

TEST(PlayerProcess, WithoutItsPackageTheNavigationFailureEndsTheProcess) {
    auto folder = std::filesystem::temp_directory_path() / ("player-without-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(TEST_PLAYER_EXECUTABLE, folder / "tavolinquester",
                               std::filesystem::copy_options::overwrite_existing);
    auto outcome = run("'" + (folder / "tavolinquester").string() + "'");
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.output.find("0x80004005: Failed to load Page Tavolinquester.MainPage"), std::string::npos)
        << outcome.output;
    std::filesystem::remove_all(folder);
}

}  // namespace
