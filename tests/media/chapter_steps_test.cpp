// Going from chapter to chapter: which one plays, where the next and the previous start.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/media/chapter_steps.h"

namespace platform::media {
namespace {

// Chapters at 0 s, 10 s and 60 s of a 100 s media.
std::vector<ChapterInfo> const three = {
    {0, 10'000'000, {}}, {10'000'000, 60'000'000, {}}, {60'000'000, 100'000'000, {}}};
// The first starts late: before it no chapter plays.
std::vector<ChapterInfo> const late = {{5'000'000, 20'000'000, {}}, {20'000'000, 30'000'000, {}}};

// One position and the three answers expected for it. Times are in microseconds; playing is an
// index into the chapters, or -1 when none plays there. An empty next or previous means there is
// nowhere to go.
struct step_case {
    char const* what;
    std::vector<ChapterInfo> const* chapters;
    std::int64_t position;
    int playing;
    std::optional<std::int64_t> next, previous;
};

class ChapterSteps : public ::testing::TestWithParam<step_case> {};

TEST_P(ChapterSteps, GoWhereTheKeysSay) {
    auto const& c = GetParam();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chapter_at(*c.chapters, c.position), c.playing);
    EXPECT_EQ(next_chapter_start(*c.chapters, c.position), c.next);
    EXPECT_EQ(previous_chapter_start(*c.chapters, c.position), c.previous);
}

std::vector<ChapterInfo> const none;

// Previous depends on how far into the chapter the position is: 12'999'000 is 2.999 s into the
// second, so it goes to 0, while 13'000'000 is exactly 3 s in and returns to 10'000'000. At
// 9'990'000 the first chapter still plays, yet next skips the start only 10 ms ahead and gives
// 60'000'000. With the late list, previous gives 0 although its first chapter starts at 5'000'000.
INSTANTIATE_TEST_SUITE_P(
    Positions, ChapterSteps,
    ::testing::Values(
        step_case{"at the start", &three, 0, 0, 10'000'000, 0},
        step_case{"late in the first", &three, 8'000'000, 0, 10'000'000, 0},
        step_case{"just into the second: back to the first", &three, 12'999'000, 1, 60'000'000, 0},
        step_case{"three seconds into the second: its own start", &three, 13'000'000, 1, 60'000'000, 10'000'000},
        step_case{"landed a little before the second's start", &three, 9'990'000, 0, 60'000'000, 0},
        step_case{"in the last: no next", &three, 70'000'000, 2, std::nullopt, 60'000'000},
        step_case{"just into the last", &three, 61'000'000, 2, std::nullopt, 10'000'000},
        step_case{"before the first chapter", &late, 2'000'000, -1, 5'000'000, 0},
        step_case{"just into the late first", &late, 6'000'000, 0, 20'000'000, 0},
        step_case{"no chapters", &none, 6'000'000, -1, std::nullopt, std::nullopt}),
    [](auto const& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace platform::media
