/*
 * Sets up a private X display and session bus under a fresh temporary folder and runs programs
 * inside them as child processes. The constructor starts Xvfb, learns its display number through a
 * pipe, then starts the bus with that display; both values go into the environment that later
 * commands and programs receive. Short commands go through a shell and hand back their output,
 * while long-running programs become process objects that own their child. Screenshots and the
 * accessibility tree are built on those short commands. On teardown both servers stop before the
 * sanitizer reports are read, and the folder is removed last.
 */
#include "desktop_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace e2e {

namespace {

// Reads one line from a descriptor, waiting at most `timeout`.
std::string read_line(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    // One deadline covers the whole line, so a writer that trickles bytes cannot extend the wait.
    // A timeout, end of file or error returns what has arrived so far, and the callers take an
    // empty result as a failed start.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) break;
        // One byte at a time, so nothing after the newline is taken from the descriptor.
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') break;
        line.push_back(c);
    }
    return line;
}

// Makes one shell word of any text: a single quote inside closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string quoted(std::string const& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string{"'\\''"} : std::string(1, c);
    return out + "'";
}

}  // namespace

std::map<std::string, std::string> sanitizer_environment([[maybe_unused]] std::filesystem::path const& folder) {
    std::map<std::string, std::string> variables{
        // In a sanitizer build the toolkit's own caches would read as leaks at exit.
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
#ifdef E2E_TSAN_OPTIONS
    // The player goes on after a report, so that the test's own checks still run; the report fails
    // the test when the desktop goes.
    variables["TSAN_OPTIONS"] = std::string{E2E_TSAN_OPTIONS} + ":log_path=" + (folder / "tsan").string();
#endif
    return variables;
}

std::string tsan_reports([[maybe_unused]] std::filesystem::path const& folder) {
    std::string reports;
#ifdef E2E_TSAN_OPTIONS
    // With an error code the iterator does not throw on a folder that cannot be opened; the loop
    // then has no entries and the result stays empty.
    std::error_code missing;
    for (auto const& entry : std::filesystem::directory_iterator{folder, missing}) {
        // ThreadSanitizer names each process's file after log_path and the process id: tsan.1234.
        if (entry.path().filename().string().rfind("tsan.", 0) != 0) continue;
        std::ifstream in{entry.path()};
        reports += entry.path().string() + ":\n";
        int lines = 0;
        for (std::string line; lines < 24 && std::getline(in, line); ++lines) reports += line + "\n";
    }
#endif
    return reports;
}

std::size_t picture::colours(int x, int y, int w, int h) const {
    std::set<std::uint32_t> seen;
    // The rectangle is cut off at the right and bottom edges of the picture but not at the left
    // and top, so x and y must not be negative.
    for (int row = y; row < std::min(height, y + h); ++row)
        for (int column = x; column < std::min(width, x + w); ++column) {
            auto const* p = at(column, row);
            seen.insert(static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    return seen.size();
}

double picture::brightness(int x, int y, int w, int h) const {
    double sum = 0;
    std::size_t count = 0;
    for (int row = y; row < std::min(height, y + h); ++row)
        for (int column = x; column < std::min(width, x + w); ++column, ++count) {
            auto const* p = at(column, row);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    // A rectangle with no pixels in the picture gives 0, the same as a black one.
    return count ? sum / static_cast<double>(count) : 0;
}

double picture::difference(picture const& other, int x, int y, int w, int h) const {
    std::size_t differ = 0, count = 0;
    // Compares what both pictures cover. A pixel counts as different when one of its three bytes
    // differs at all, and an empty overlap gives 0.
    for (int row = y; row < std::min({height, other.height, y + h}); ++row)
        for (int column = x; column < std::min({width, other.width, x + w}); ++column, ++count)
            if (!std::equal(at(column, row), at(column, row) + 3, other.at(column, row))) ++differ;
    return count ? static_cast<double>(differ) / static_cast<double>(count) : 0;
}

// Throws when the fork fails. A program that cannot be executed shows up later instead, as exit
// status 127 from wait().
process::process(std::vector<std::string> const& argv, std::map<std::string, std::string> const& environment,
                 std::filesystem::path const& output) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error{"fork failed"};
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // Appending keeps earlier output when a log name is used again. Close-on-exec affects this
        // descriptor alone; the copies on standard output and error stay open in the program.
        int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        // Adds to the environment inherited from the test process, replacing variables of the same
        // name.
        for (auto const& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (auto const& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

// The source gives up its pid, so its destructor does not stop the child that now belongs here.
process::process(process&& other) noexcept : pid_{std::exchange(other.pid_, -1)}, status_{other.status_} {}

process& process::operator=(process&& other) noexcept {
    if (this != &other) {
        // The child held so far must end before its pid is overwritten, or nothing could stop or
        // reap it any more.
        stop();
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
    }
    return *this;
}

process::~process() { stop(); }

// wait() answers -1 both for a live child and for one killed by a signal. In the second case it
// has filled status_, which the last check looks at.
bool process::running() { return pid_ > 0 && !status_ && wait(0ms) == -1 && !status_; }

int process::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // A child can be reaped once, so its status is kept and later calls answer from it. A timeout
    // of 0 still looks once before giving up.
    while (!status_) {
        int status = 0;
        pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
}

void process::stop() {
    // Once reaped, the pid may belong to another process, so no signal is sent.
    if (pid_ <= 0 || status_) return;
    ::kill(-pid_, SIGTERM);
    // The child leads its own process group, so the negative pid also reaches what it started in
    // that group. A child that died of TERM gives -1 too, but with status_ set, and needs no KILL.
    if (wait(3s) == -1 && !status_) {
        ::kill(-pid_, SIGKILL);
        wait(3s);
    }
}

desktop_session::desktop_session() : desktop_session{desktop_options{}} {}

desktop_session::desktop_session(desktop_options const& options) {
    // The pid separates test processes running side by side, the random number the desktops within
    // one process.
    folder_ = std::filesystem::temp_directory_path() /
              ("tavolinquester-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder_ / "home" / "Videos");
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);

    // The pipe's ends are inherited across exec, so Xvfb can write to the descriptor number given
    // on its command line.
    int display_pipe[2];
    if (::pipe(display_pipe) != 0) throw std::runtime_error{"pipe failed"};
    std::vector<std::string> xvfb{"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0", "1280x800x24",
                                  "-nolisten", "tcp", "-noreset"};
    if (options.screen_file) {
        std::filesystem::create_directories(folder_ / "screen");
        xvfb.insert(xvfb.end(), {"-fbdir", (folder_ / "screen").string()});
    }
    xvfb_ = process{xvfb, {}, folder_ / "xvfb.log"};
    ::close(display_pipe[1]);
    // The parent has closed its copy of the write end, so an Xvfb that exits early ends this read
    // at once instead of after 20 s.
    std::string number = read_line(display_pipe[0], 20s);
    ::close(display_pipe[0]);
    // Throwing here skips the destructor's body, so the folder with the log remains, while the
    // process members already started are still stopped.
    if (number.empty()) throw std::runtime_error{"Xvfb did not start (see " + (folder_ / "xvfb.log").string() + ")"};
    display_ = ":" + number;
    // Xvfb names the file after the screen, and has made it by the time it tells its display.
    if (options.screen_file) screen_file_ = folder_ / "screen" / "Xvfb_screen0";

    int bus_pipe[2];
    if (::pipe(bus_pipe) != 0) throw std::runtime_error{"pipe failed"};
    // Services the bus activates inherit its environment, hence the display and the home.
    bus_daemon_ = process{{"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(bus_pipe[1])},
                          {{"DISPLAY", display_}, {"HOME", (folder_ / "home").string()}},
                          folder_ / "bus.log"};
    ::close(bus_pipe[1]);
    bus_ = read_line(bus_pipe[0], 20s);
    ::close(bus_pipe[0]);
    if (bus_.empty()) throw std::runtime_error{"the session bus did not start"};
}

desktop_session::~desktop_session() {
    // Stopped explicitly so that both servers have ended before the folder they write to is
    // removed; the members' own destructors then find nothing left to do.
    bus_daemon_.stop();
    xvfb_.stop();
    // The players have gone before their desktop; what they reported fails the test that ran them,
    // and the folder stays with the whole reports.
    auto reports = tsan_reports(folder_);
    if (!reports.empty()) ADD_FAILURE() << "ThreadSanitizer reported in a program of this desktop:\n" << reports;
    std::error_code ignored;
    if (reports.empty() && !std::getenv("TAVOLINQUESTER_E2E_KEEP")) std::filesystem::remove_all(folder_, ignored);
}

std::map<std::string, std::string> desktop_session::environment() const {
    auto variables = sanitizer_environment(folder_);
    // merge() keeps entries already present, so a sanitizer variable would win over one of the
    // same name here.
    variables.merge(std::map<std::string, std::string>{
        {"DISPLAY", display_},
        {"DBUS_SESSION_BUS_ADDRESS", bus_},
        {"HOME", (folder_ / "home").string()},
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
        {"XDG_CONFIG_HOME", (folder_ / "home" / ".config").string()},
        {"XDG_STATE_HOME", (folder_ / "home" / ".local" / "state").string()},
        {"XDG_CACHE_HOME", (folder_ / "home" / ".cache").string()},
        {"XDG_VIDEOS_DIR", (folder_ / "home" / "Videos").string()},
        {"GSK_RENDERER", "cairo"},
        {"GSETTINGS_BACKEND", "memory"},
        {"GDK_BACKEND", "x11"},
        {"SDL_AUDIODRIVER", "dummy"},
    });
    return variables;
}

std::optional<std::string> desktop_session::run(std::string const& command, std::chrono::milliseconds timeout) const {
    std::string prefix;
    for (auto const& [name, value] : environment()) prefix += name + "=" + quoted(value) + " ";
    // timeout takes whole seconds here, at least one: 20s gives 20, 1500 ms gives 1 and 200 ms
    // also gives 1. When the time runs out it exits with a nonzero status, which ends as nullopt
    // below.
    std::string line = "env " + prefix + "timeout " + std::to_string(std::max<long long>(1, timeout.count() / 1000)) +
                       " sh -c " + quoted(command) + " 2>>" + quoted((folder_ / "commands.log").string());
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

picture desktop_session::screenshot() const {
    picture shot;
    auto file = folder_ / "screenshot.rgb";
    // `import` reads the screen correctly where a new dialog is; xwd does not.
    if (!run("import -window root -depth 8 rgb:" + quoted(file.string()))) return shot;
    std::ifstream in{file, std::ios::binary};
    shot.width = 1280;
    shot.height = 800;
    shot.rgb.assign(std::istreambuf_iterator<char>{in}, {});
    // Raw RGB has no header, so the size is the one check on it: 1280 × 800 × 3 = 3072000 bytes.
    // Anything else gives the same empty 0 × 0 picture as a failed command, and callers must not
    // read pixels from that.
    if (shot.rgb.size() != static_cast<std::size_t>(shot.width) * shot.height * 3) shot = {};
    return shot;
}

std::vector<std::string> desktop_session::accessible_tree(std::string const& application) const {
    std::vector<std::string> lines;
    auto output = run("/usr/bin/python3 " + quoted(std::string{E2E_SOURCE_DIR} + "/accessible_tree.py") + " " +
                      quoted(application));
    // A failed script and an application without nodes look alike to the caller: no lines.
    if (!output) return lines;
    std::istringstream in{*output};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

process desktop_session::start(std::vector<std::string> const& argv, std::string const& log_name) const {
    return process{argv, environment(), folder_ / (log_name + ".log")};
}

process desktop_session::start(std::vector<std::string> const& argv, std::string const& log_name,
                               std::map<std::string, std::string> const& more_environment) const {
    auto variables = environment();
    // Assigning by key lets the caller's value replace the desktop's, unlike merge().
    for (auto const& [name, value] : more_environment) variables[name] = value;
    return process{argv, variables, folder_ / (log_name + ".log")};
}

}  // namespace e2e
