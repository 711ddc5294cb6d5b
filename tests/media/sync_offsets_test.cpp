/*
 * Two table-driven tests of functions that turn one offset in microseconds into another. The first
 * brings a written value to a multiple of 100'000 within ±10'000'000; the second moves an offset
 * by a count of such steps and keeps the same bound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/media/sync_offsets.h"

namespace {

using namespace platform::media;

// Kept values come back on a whole step within ±10 s, whatever was written.
TEST(SyncOffsets, BoundedKeepsWholeStepsWithinTenSeconds) {
    struct kept {
        std::int64_t written, read;
    };
    // Rounding goes to the nearest step, halves away from zero: 149'999 gives 100'000, but
    // ±150'000 gives ±200'000. The INT64 rows fail if half a step is added before clamping, as
    // that overflows.
    for (auto [written, read] : std::vector<kept>{
             {0, 0},
             {300'000, 300'000},
             {-200'000, -200'000},
             {149'999, 100'000},
             {150'000, 200'000},
             {-150'000, -200'000},
             {-49'999, 0},
             {10'000'000, 10'000'000},
             {10'000'001, 10'000'000},
             {-99'000'000'000, -10'000'000},
             {INT64_MAX, 10'000'000},
             {INT64_MIN, -10'000'000},
         })
        EXPECT_EQ(sync_offsets::bounded(written), read) << "written " << written;
}

// A key press moves a step; at the bound it stays there.
TEST(SyncOffsets, MovedStepsAndStopsAtTheBound) {
    struct move {
        std::int64_t from;
        int steps;
        std::int64_t to;
    };
    // The bound holds the result, so a step back from -10'000'000 counts at once.
    for (auto [from, steps, to] : std::vector<move>{
             {0, 1, 100'000},
             {0, -1, -100'000},
             {200'000, 1, 300'000},
             {-100'000, 1, 0},
             {0, 3, 300'000},
             {9'900'000, 1, 10'000'000},
             {10'000'000, 1, 10'000'000},
             {-10'000'000, -1, -10'000'000},
             {-10'000'000, 1, -9'900'000},
         })
        EXPECT_EQ(sync_offsets::moved(from, steps), to) << "from " << from << " by " << steps;
}

}  // namespace
