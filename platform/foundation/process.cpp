/*
 * Reports errors on standard error, ends the process after fatal ones, and keeps what the process
 * was started with. The reports share write_error_line, which joins a label, the code and an
 * optional message. Arguments, executable path and package folder live in one shared state: record
 * fills the first two and package_folder::set the last. While no folder is set,
 * package_folder::get derives one from the executable's location.
 */
#include "platform/foundation/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace platform::foundation {

namespace {

void write_error_line(char const* what, hresult code, hstring const& message) noexcept {
    std::string line = std::string{what} + " " + hex_code(code);
    if (!message.empty()) line += ": " + message.to_utf8();
    line += "\n";
    // One write, so the line is not torn by other output.
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

struct start_state {
    std::mutex mutex;
    std::vector<std::string> arguments;
    std::filesystem::path executable;
    std::filesystem::path package;
};

start_state& start() {
    static start_state state;
    return state;
}

}  // namespace

int IsDebuggerPresent() noexcept {
    std::ifstream status{"/proc/self/status"};
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is ten characters long, so atoi starts right after the colon and skips the
        // blank before the number; a tracer id of 0 means that nothing is attached.
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0 ? 1 : 0;
    }
    return 0;
}

void RoReportUnhandledError(IRestrictedErrorInfo* info) noexcept {
    if (!info) return;
    hresult code = 0;
    hstring message;
    if (failed(info->GetErrorDetails(&code, &message))) return;
    write_error_line("Unhandled error", code, message);
}

void RoFailFastWithErrorContext(hresult code) noexcept {
    hstring message;
    if (auto info = GetRestrictedErrorInfo()) {
        hresult info_code = 0;
        hstring info_message;
        // The thread's stored error may belong to another failure, so its message is used only
        // when the codes match; otherwise the line carries the code alone.
        if (succeeded(info->GetErrorDetails(&info_code, &info_message)) && info_code == code)
            message = info_message;
    }
    write_error_line("Fail fast", code, message);
    std::abort();
}

void debug_break() noexcept { std::raise(SIGTRAP); }

void terminate_for_unhandled_error(hresult code, hstring const& message) noexcept {
    write_error_line("Unhandled error", code, message);
    // _Exit runs no exit handlers or static destructors and need not flush stdio, so buffered
    // output is written out first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

void process_start::record(int argc, char** argv) {
    auto& state = start();
    std::lock_guard lock{state.mutex};
    // Skips the program name: an argc of 3 records two arguments, and an argc of 0 gives an empty
    // range.
    state.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::error_code error;
    state.executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error && argc > 0) state.executable = std::filesystem::absolute(argv[0]);
}

std::vector<std::string> const& process_start::arguments() { return start().arguments; }

std::filesystem::path const& process_start::executable() { return start().executable; }

std::filesystem::path package_folder::get() {
    auto& state = start();
    std::lock_guard lock{state.mutex};
    if (!state.package.empty()) return state.package;
    std::error_code error;
    std::filesystem::path executable =
        state.executable.empty() ? std::filesystem::read_symlink("/proc/self/exe", error) : state.executable;
    std::filesystem::path beside = executable.parent_path();
    if (std::filesystem::is_directory(beside / "package")) return beside / "package";
    // With /usr/bin/app and no /usr/bin/package directory, this gives /usr/share/app/package; the
    // result is not checked for existence.
    return beside.parent_path() / "share" / executable.filename() / "package";
}

void package_folder::set(std::filesystem::path folder) {
    auto& state = start();
    std::lock_guard lock{state.mutex};
    state.package = std::move(folder);
}

}  // namespace platform::foundation
