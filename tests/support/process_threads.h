#pragma once

#include <cstddef>

namespace test_support {

// The threads of this process as the kernel lists them (/proc/self/task), less the one that
// ThreadSanitizer keeps for itself in a build with it: that thread is nobody's under test.
std::size_t process_thread_count();

}  // namespace test_support
