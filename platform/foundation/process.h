#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/error.h"

namespace platform::foundation {

// Nonzero when a tracer (a debugger) is attached to the process.
int IsDebuggerPresent() noexcept;

// Reports an error that nobody handled: its code and message go to standard error.
void RoReportUnhandledError(IRestrictedErrorInfo* info) noexcept;

// Ends the process at once: the code and the message of the thread's error information go to
// standard error, then the process aborts.
[[noreturn]] void RoFailFastWithErrorContext(hresult code) noexcept;

// A breakpoint trap; only meaningful with a debugger attached, which stops the process there.
void debug_break() noexcept;

// Ends the process the way the platform does after an unhandled error: the code and the message on
// standard error and a non-zero exit status.
[[noreturn]] void terminate_for_unhandled_error(hresult code, hstring const& message) noexcept;

// What the process was started with: recorded by the process entry, read by the launch.
class process_start {
public:
    static void record(int argc, char** argv);
    // The arguments after the program name.
    static std::vector<std::string> const& arguments();
    static std::filesystem::path const& executable();
};

// The application package's folder, which "ms-appx:///" names: beside the executable by default
// ("package" in the build tree, "../share/<executable name>/package" when installed), or as set.
class package_folder {
public:
    static std::filesystem::path get();
    static void set(std::filesystem::path folder);
};

}  // namespace platform::foundation
