#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillmark {

// How a program run by run_program ended, and what it wrote.
struct finished_program {
    bool found = true;        // false: there is no such program to run
    bool timed_out = false;   // killed when its time was up
    bool stopped = false;     // killed because the caller stopped waiting
    bool overflowed = false;  // killed because it wrote more than the caller reads
    int exit_status = -1;     // its exit status when it exited by itself; -1 otherwise
    std::string output;       // what it wrote to its standard output
    std::string errors;       // the end of what it wrote to its standard error
};

// Runs a program with these arguments (the first names it; it is looked for on PATH when it has no
// slash), without a shell, its input empty. Its standard output is read up to `most_output` bytes.
// It is killed, with whatever it started, when `time_limit` passes, when `stop` says so (asked a few
// times a second) or when it writes more than that; the call returns only once it has ended.
finished_program run_program(std::vector<std::string> const& arguments, std::chrono::milliseconds time_limit,
                             std::function<bool()> const& stop, std::size_t most_output);

}  // namespace quillmark
