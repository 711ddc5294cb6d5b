/*
 * Starts from the hardware thread count, takes the affinity mask's count instead when it can be
 * read, then lowers that to the cgroup quota, keeping at least one; the result is cached for the
 * process.
 */
#include "components/quillmark/decode/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace quillmark {

namespace {

unsigned count_usable_cores() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) cores = std::max(1, CPU_COUNT(&mask));
    std::ifstream quota{"/sys/fs/cgroup/cpu.max"};
    std::string limit;
    double period = 0;
    if (quota >> limit >> period && limit != "max" && period > 0) {
        double allowed = std::atof(limit.c_str()) / period;
        // Rounded up, so "150000 100000" allows 1.5 cores and gives at most 2.
        if (allowed > 0) cores = std::min(cores, std::max(1u, static_cast<unsigned>(std::ceil(allowed))));
    }
    return cores;
}

}  // namespace

unsigned usable_cores() {
    static unsigned const cores = count_usable_cores();
    return cores;
}

}  // namespace quillmark
