#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

// A desktop for end-to-end tests: an Xvfb display of its own (found through -displayfd, so parallel
// runs never collide), a session bus with the accessibility bus behind it, and the tools a user's
// hands and eyes are replaced with: xdotool to type and click, `import` to take screenshots, and the
// accessibility tree to read what the window says.
namespace e2e {

using namespace std::chrono_literals;

struct picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

    std::uint8_t const* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    // How many distinct colours the rectangle holds, and its mean brightness (0..255).
    std::size_t colours(int x, int y, int w, int h) const;
    double brightness(int x, int y, int w, int h) const;
    // The share of pixels that differ between two pictures inside the rectangle.
    double difference(picture const& other, int x, int y, int w, int h) const;
};

// A child process; stopped (TERM, then KILL) when the object goes.
class process {
public:
    process() = default;
    process(std::vector<std::string> const& argv, std::map<std::string, std::string> const& environment,
            std::filesystem::path const& output);
    process(process&& other) noexcept;
    process& operator=(process&& other) noexcept;
    ~process();

    int pid() const noexcept { return pid_; }
    bool running();
    // The exit status once it has ended within the time, -1 when it is still running (or died of a signal).
    int wait(std::chrono::milliseconds timeout);
    void stop();

private:
    int pid_ = -1;
    std::optional<int> status_;
};

// What a sanitizer build's programs need in their environment: leaks are not looked for, and in a
// ThreadSanitizer build the player's reports go into files in `folder` (see tsan_reports).
std::map<std::string, std::string> sanitizer_environment(std::filesystem::path const& folder);
// The first lines of each ThreadSanitizer report the programs wrote into `folder`; empty when none
// did, as always outside a ThreadSanitizer build.
std::string tsan_reports(std::filesystem::path const& folder);

// What a desktop has beyond the usual.
struct desktop_options {
    // Xvfb keeps its screen in a file (-fbdir), an XWD image it draws into: a test may map it and read
    // the pixels as often as it likes, where a screenshot takes a tenth of a second.
    bool screen_file = false;
};

class desktop_session {
public:
    desktop_session();
    explicit desktop_session(desktop_options const& options);
    desktop_session(desktop_session const&) = delete;
    desktop_session& operator=(desktop_session const&) = delete;
    ~desktop_session();

    std::string const& display() const noexcept { return display_; }
    std::filesystem::path const& folder() const noexcept { return folder_; }
    // The file that holds screen 0 when the desktop was made with one; empty otherwise.
    std::filesystem::path const& screen_file() const noexcept { return screen_file_; }
    // The environment every program of this desktop gets: display, bus, renderer, a home of its own.
    std::map<std::string, std::string> environment() const;

    // Runs a command line in this desktop's environment; answers its standard output, or nothing
    // when it failed or did not end in time.
    std::optional<std::string> run(std::string const& command, std::chrono::milliseconds timeout = 20s) const;

    picture screenshot() const;
    // The lines of accessible_tree.py for the application: depth, role, name and text.
    std::vector<std::string> accessible_tree(std::string const& application) const;

    // Starts a program on this desktop; its output goes to a log in the session's folder.
    process start(std::vector<std::string> const& argv, std::string const& log_name) const;
    // The same, with these variables added to (or replacing those of) the desktop's environment.
    process start(std::vector<std::string> const& argv, std::string const& log_name,
                  std::map<std::string, std::string> const& more_environment) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path screen_file_;
    std::string display_;
    std::string bus_;
    process xvfb_;
    process bus_daemon_;
};

// Waits, looking again every 100 ms, until `done` answers true; false when the time ran out.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds timeout = 15s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

}  // namespace e2e
