#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/media/stall_watch.h"

namespace {

using platform::media::stall_watch;
using namespace std::chrono_literals;

// With no patience at all the watcher races every read: whatever the timing, a stall is told only
// while its read waits, at most once, and returned() says whether it was. A read that waits long
// enough is told.
TEST(StallWatch, TellsAStallOnlyWhileItsReadWaitsAndSaysSoWhenItReturns) {
    std::atomic<bool> reading{false};
    std::atomic<int> told{0};
    std::atomic<int> toldBetweenReads{0};
    stall_watch watch{0ms, [&] {
                          if (!reading.load()) ++toldBetweenReads;
                          ++told;
                      }};
    int returnedStalled = 0;
    for (int read = 0; read < 2000; ++read) {
        reading = true;
        watch.begins();
        // Reads of a few microseconds, some longer: the watcher often wakes as the read returns.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds{read % 100 == 0 ? 1000 : read % 7 * 5};
        while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
        returnedStalled += watch.returned() ? 1 : 0;
        reading = false;
        ASSERT_EQ(told.load(), returnedStalled) << "read " << read;
    }
    EXPECT_EQ(toldBetweenReads.load(), 0);

    reading = true;
    watch.begins();
    auto bound = std::chrono::steady_clock::now() + 10s;
    while (told.load() == returnedStalled && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watch.returned()) << "a read that waited was not told";
    EXPECT_EQ(told.load(), returnedStalled + 1);
}

// The watch ends at once though a read it watches goes on waiting, and tells nothing of it.
TEST(StallWatch, EndsWithoutWaitingForAReadInProgress) {
    std::atomic<int> told{0};
    {
        stall_watch watch{std::chrono::hours{1}, [&] { ++told; }};
        watch.begins();
    }
    EXPECT_EQ(told.load(), 0);
}

}  // namespace
