#include "tests/support/process_threads.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

namespace {

std::vector<std::string> task_ids() {
    std::vector<std::string> ids;
    for (auto const& entry : std::filesystem::directory_iterator{"/proc/self/task"})
        ids.push_back(entry.path().filename().string());
    return ids;
}

#if defined(__SANITIZE_THREAD__)
#define TEST_SUPPORT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEST_SUPPORT_THREAD_SANITIZER 1
#endif
#endif

// ThreadSanitizer starts its background thread along with the process's first other thread and
// keeps it to the end. It carries the process's name, so it is told apart by starting one thread
// before any test runs: what appears besides that thread is the sanitizer's.
std::string const sanitizer_thread = [] {
#ifdef TEST_SUPPORT_THREAD_SANITIZER
    auto before = task_ids();
    pid_t started = 0;
    std::thread{[&] { started = ::gettid(); }}.join();
    for (auto const& id : task_ids())
        if (id != std::to_string(started) && std::find(before.begin(), before.end(), id) == before.end()) return id;
#endif
    return std::string{};
}();

}  // namespace

std::size_t process_thread_count() {
    auto ids = task_ids();
    return ids.size() - static_cast<std::size_t>(std::count(ids.begin(), ids.end(), sanitizer_thread));
}

}  // namespace test_support
