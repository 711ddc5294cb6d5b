#include <gtest/gtest.h>

#include <limits>

#include "platform/media/picture_queue.h"

namespace {

using namespace platform::foundation;
using namespace platform::media;

timed_sample at(std::int64_t time) {
    timed_sample picture;
    picture.info.kind = SampleKind::Video;
    picture.info.timeMicroseconds = time;
    picture.info.durationMicroseconds = 40'000;
    return picture;
}

std::int64_t time_of(std::optional<picture_queue::change> const& change) {
    return change && !change->cleared ? change->picture.info.timeMicroseconds : -1;
}

// A queue whose first picture after a flush was taken, with the clock at 0 at instant 1000, running.
struct Running {
    picture_queue queue;
    Running(std::initializer_list<std::int64_t> times) {
        queue.set_clock({0, 1'000, true});
        for (auto time : times) queue.push(at(time));
        queue.take(1'000);
    }
};

// On each refresh the latest picture due is taken; those it overtook are dropped, and what is not due
// yet waits.
TEST(PictureQueue, ARefreshTakesTheLatestPictureDueAndDropsWhatItOvertook) {
    struct Case {
        char const* what;
        std::int64_t refresh;  // instant of the time source
        std::int64_t taken;    // -1: none
        std::uint64_t dropped;
    };
    for (auto const& [what, refresh, taken, dropped] : std::vector<Case>{
             {"before the next picture's time", 1'000 + 39'999, -1, 0},
             {"at the next picture's time", 1'000 + 40'000, 40'000, 0},
             {"past two pictures' times", 1'000 + 85'000, 80'000, 1},
         }) {
        SCOPED_TRACE(what);
        Running running{0, 40'000, 80'000};
        EXPECT_EQ(time_of(running.queue.take(refresh)), taken);
        EXPECT_EQ(running.queue.dropped(), dropped);
        EXPECT_EQ(running.queue.shown(), taken < 0 ? 1u : 2u);
    }
}

// The first picture after a flush shows at once, whatever its time and with the clock stopped: a
// seek while paused shows where it went.
TEST(PictureQueue, TheFirstPictureAfterAFlushShowsAtOnce) {
    picture_queue queue;
    queue.set_clock({5'000'000, 0, false});
    queue.push(at(4'000'000));
    queue.flush(true);
    EXPECT_FALSE(queue.take(10)) << "the flush dropped what waited";
    queue.push(at(5'020'000));
    queue.push(at(5'060'000));
    EXPECT_EQ(time_of(queue.take(10)), 5'020'000);
    EXPECT_FALSE(queue.take(1'000'000)) << "stopped, the clock does not bring the next one";
    EXPECT_EQ(queue.dropped(), 0u);
}

TEST(PictureQueue, AClearIsTakenOnceAndPicturesPushedAfterItShow) {
    Running running{0, 40'000};
    running.queue.clear();
    auto change = running.queue.take(1'000'000);
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->cleared);
    EXPECT_FALSE(running.queue.take(1'000'000));
    running.queue.push(at(50'000));
    EXPECT_EQ(time_of(running.queue.take(1'000'000)), 50'000);
}

// Nobody takes (a hidden window): the playback thread lets the overtaken pictures go, keeping the
// one due now.
TEST(PictureQueue, OvertakenPicturesGoWhenNobodyTakes) {
    Running running{0, 40'000, 80'000, 120'000};
    running.queue.drop_overtaken(90'000);
    EXPECT_EQ(running.queue.dropped(), 1u);
    EXPECT_EQ(time_of(running.queue.take(1'000 + 90'000)), 80'000);
}

}  // namespace

namespace {

// When the next picture is due, for whoever shows the pictures to wake then: on the clock at its
// speed, at once after a flush, never while the clock stands still or nothing waits.
TEST(PictureQueue, SaysWhenTheNextPictureIsDue) {
    Running running{0, 40'000, 80'000};
    EXPECT_EQ(running.queue.next_due(), 1'000 + 40'000);
    running.queue.set_clock({0, 1'000, true, 2.0});  // twice as fast
    EXPECT_EQ(running.queue.next_due(), 1'000 + 20'000);
    running.queue.set_clock({0, 1'000, false});
    EXPECT_FALSE(running.queue.next_due()) << "a stopped clock brings nothing";
    running.queue.flush(true);
    EXPECT_FALSE(running.queue.next_due()) << "nothing waits";
    running.queue.push(at(500'000));
    EXPECT_EQ(running.queue.next_due(), std::numeric_limits<std::int64_t>::min()) << "after a flush: at once";
}

}  // namespace
