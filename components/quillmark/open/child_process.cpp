/*
 * Runs a program to its end under a time limit, a stop callback and an output limit. The child is
 * spawned with its output and errors on two pipes, and the parent polls both until they close or a
 * bound is hit. It then waits for the exit, or kills the child's process group and reaps the
 * child. Descriptors and spawn attributes are held by objects that release them, so early returns
 * and exceptions need no cleanup of their own.
 */
#include "components/quillmark/open/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace quillmark {

namespace {

// What a program wrote to its standard error is kept from its end: its last lines say why it failed.
constexpr std::size_t most_errors = 64 * 1024;
// How often a wait looks whether the caller stopped waiting.
constexpr std::chrono::milliseconds stop_check{50};

class file_descriptor {
public:
    explicit file_descriptor(int fd = -1) noexcept : fd_{fd} {}
    file_descriptor(file_descriptor const&) = delete;
    file_descriptor& operator=(file_descriptor const&) = delete;
    ~file_descriptor() { reset(); }
    int get() const noexcept { return fd_; }
    // Forgetting the number matters: the destructor runs after an explicit reset, and by then the
    // number may belong to another open file.
    void reset() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct pipe_ends {
    file_descriptor read, write;
};

// Close-on-exec keeps these descriptors out of the child; the copies that dup2 makes there lose
// the flag and stay open.
pipe_ends make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error{errno, std::generic_category(), "pipe2"};
    return {file_descriptor{fds[0]}, file_descriptor{fds[1]}};
}

// For the posix_spawn family, which returns its error number instead of setting errno.
void check(int result, char const* what) {
    if (result != 0) throw std::system_error{result, std::generic_category(), what};
}

// The spawn's attributes and file actions, destroyed however the spawn ends.
struct spawn_setup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    spawn_setup() {
        check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
        check(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
    }
    spawn_setup(spawn_setup const&) = delete;
    spawn_setup& operator=(spawn_setup const&) = delete;
    ~spawn_setup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

// Reads what is there; false once the pipe has closed.
bool drain(int fd, std::string& into) {
    char buffer[16 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        return false;
    }
}

}  // namespace

// A program that can't be found or executed is reported through `found`; an empty argument list
// and failing system calls throw.
finished_program run_program(std::vector<std::string> const& arguments, std::chrono::milliseconds time_limit,
                             std::function<bool()> const& stop, std::size_t most_output) {
    finished_program finished;
    if (arguments.empty()) throw std::invalid_argument{"run_program needs the program's name"};
    pipe_ends output = make_pipe();
    pipe_ends errors = make_pipe();
    pid_t child = -1;
    {
        spawn_setup setup;
        check(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
              "posix_spawn_file_actions_addopen");
        check(posix_spawn_file_actions_adddup2(&setup.actions, output.write.get(), STDOUT_FILENO),
              "posix_spawn_file_actions_adddup2");
        check(posix_spawn_file_actions_adddup2(&setup.actions, errors.write.get(), STDERR_FILENO),
              "posix_spawn_file_actions_adddup2");
        // A group of its own: what it starts is killed with it.
        check(posix_spawnattr_setpgroup(&setup.attributes, 0), "posix_spawnattr_setpgroup");
        // Without this flag the group set above is ignored, and the kill of the group further down
        // would not reach the child.
        check(posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP), "posix_spawnattr_setflags");
        std::vector<char*> argv;
        // The pointers borrow from `arguments`, which outlives the spawn; the list must end with a
        // null.
        for (auto const& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int result = posix_spawnp(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
        if (result == ENOENT || result == EACCES || result == ENOTDIR) {
            finished.found = false;
            return finished;
        }
        check(result, "posix_spawnp");
    }
    // While the parent holds a write end, the pipe never reports its end, and the loop below would
    // run until the deadline.
    output.write.reset();
    errors.write.reset();
    for (int fd : {output.read.get(), errors.read.get()}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    auto const deadline = std::chrono::steady_clock::now() + time_limit;
    bool output_open = true, errors_open = true;
    while (output_open || errors_open) {
        if (stop && stop()) {
            finished.stopped = true;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds{0}) {
            finished.timed_out = true;
            break;
        }
        // poll skips a descriptor of -1, so a closed pipe doesn't wake the loop again and again.
        pollfd watched[2] = {{output_open ? output.read.get() : -1, POLLIN, 0},
                             {errors_open ? errors.read.get() : -1, POLLIN, 0}};
        // The extra millisecond makes up for the truncation of `left`: with 7.9 ms to go it is 7,
        // and a wait of 8 ends past the deadline instead of just before it.
        int ready = ::poll(watched, 2, static_cast<int>(std::min(left, stop_check).count()) + 1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        // Any event counts, not only POLLIN: a pipe closed with nothing in it reports POLLHUP, and
        // drain then finds the end.
        if (output_open && watched[0].revents) output_open = drain(output.read.get(), finished.output);
        if (errors_open && watched[1].revents) {
            errors_open = drain(errors.read.get(), finished.errors);
            // With 70000 bytes gathered, the first 4464 go and the last 65536 stay.
            if (finished.errors.size() > most_errors)
                finished.errors.erase(0, finished.errors.size() - most_errors);
        }
        if (finished.output.size() > most_output) {
            finished.overflowed = true;
            break;
        }
    }
    bool killed = finished.stopped || finished.timed_out || finished.overflowed;
    int status = 0;
    // A program that closed its output may still run: the same bounds hold until it exits.
    while (!killed) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (stop && stop()) finished.stopped = killed = true;
        if (std::chrono::steady_clock::now() >= deadline) finished.timed_out = killed = true;
        if (!killed) ::poll(nullptr, 0, static_cast<int>(stop_check.count()));
    }
    // The kill comes before the reaping: until it is reaped, the child's number can't pass to
    // another process or group.
    if (killed) {
        ::kill(-child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A program killed here or ended by a signal keeps the -1.
    if (!killed && WIFEXITED(status)) finished.exit_status = WEXITSTATUS(status);
    return finished;
}

}  // namespace quillmark
