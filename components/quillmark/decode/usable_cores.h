#pragma once

namespace quillmark {

// The cores this process may really use: its affinity mask, and a cgroup's CPU quota where one is
// set. (hardware_concurrency counts the machine's, whatever the mask.) Read once.
unsigned usable_cores();

}  // namespace quillmark
