#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_stream_source.h"
#include "platform/media/subtitle_board.h"

namespace {

using namespace platform::media;
using fakes::FakeSample;

timed_sample cue(std::int64_t time, std::int64_t duration, std::string const& text) {
    SampleInfo info{};
    info.kind = SampleKind::Subtitle;
    info.timeMicroseconds = time;
    info.durationMicroseconds = duration;
    return {make<FakeSample>(info, std::vector<std::uint8_t>(text.begin(), text.end())), info};
}

std::vector<std::string> texts(subtitle_board const& board, std::int64_t at) {
    std::vector<std::string> found;
    for (auto const& standing : board.at(at)) {
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(standing.sample->GetData(&data, &size), S_OK);
        found.emplace_back(reinterpret_cast<char const*>(data), size);
    }
    return found;
}

using texts_t = std::vector<std::string>;

// What stands when: a subtitle for its duration; one without a duration until a later one starts;
// an empty one shows nothing and ends what stood; two at once both.
TEST(SubtitleBoard, ShowsWhatStandsAtEachTime) {
    subtitle_board board;
    board.put(cue(1'000'000, 1'000'000, "timed"));
    board.put(cue(1'500'000, 1'000'000, "overlapping"));
    board.put(cue(4'000'000, 0, "until the next"));
    board.put(cue(6'000'000, 0, ""));
    board.put(cue(8'000'000, 0, "last"));
    struct moment {
        std::int64_t at;
        texts_t shown;
    };
    for (auto const& [at, shown] : std::vector<moment>{
             {999'999, {}},
             {1'000'000, {"timed"}},
             {1'600'000, {"timed", "overlapping"}},
             {2'000'000, {"overlapping"}},
             {3'000'000, {}},
             {5'999'999, {"until the next"}},
             {6'000'000, {}},
             {9'000'000, {"last"}},
         })
        EXPECT_EQ(texts(board, at), shown) << "at " << at;

    board.drop_ended(6'500'000);
    EXPECT_EQ(texts(board, 1'600'000), texts_t{}) << "what ended was not dropped";
    EXPECT_EQ(texts(board, 9'000'000), texts_t{"last"});
    board.clear();
    EXPECT_TRUE(board.at(9'000'000).empty());
}

// Shifted, a cue shows and hides that much later or earlier, a cue ended by the next one too, and
// what is dropped as ended is what has ended at the shifted time.
TEST(SubtitleBoard, ShiftMovesWhenEachCueShowsAndHides) {
    struct shifted {
        std::int64_t shift;
        std::int64_t shows, hides;  // of "timed", 1 s to 2 s in its own times
        std::int64_t nextShows;     // "until the next", 4 s, ended by the empty one at 6 s
    };
    for (auto const& [shift, shows, hides, nextShows] : std::vector<shifted>{
             {0, 1'000'000, 2'000'000, 4'000'000},
             {300'000, 1'300'000, 2'300'000, 4'300'000},
             {-200'000, 800'000, 1'800'000, 3'800'000},
         }) {
        subtitle_board board;
        board.put(cue(1'000'000, 1'000'000, "timed"));
        board.put(cue(4'000'000, 0, "until the next"));
        board.put(cue(6'000'000, 0, ""));
        board.shift(shift);
        EXPECT_EQ(board.shift(), shift);
        EXPECT_EQ(texts(board, shows - 1), texts_t{}) << "shift " << shift;
        EXPECT_EQ(texts(board, shows), texts_t{"timed"}) << "shift " << shift;
        EXPECT_EQ(texts(board, hides - 1), texts_t{"timed"}) << "shift " << shift;
        EXPECT_EQ(texts(board, hides), texts_t{}) << "shift " << shift;
        EXPECT_EQ(texts(board, nextShows - 1), texts_t{}) << "shift " << shift;
        EXPECT_EQ(texts(board, nextShows), texts_t{"until the next"}) << "shift " << shift;
        EXPECT_EQ(texts(board, nextShows + 2'000'000 - 1), texts_t{"until the next"}) << "shift " << shift;
        EXPECT_EQ(texts(board, nextShows + 2'000'000), texts_t{}) << "shift " << shift;
        // Still standing just before it hides at the shifted time: not dropped yet.
        board.drop_ended(hides - 1);
        board.shift(0);
        EXPECT_EQ(texts(board, 1'500'000), texts_t{"timed"}) << "dropped before it ended, shift " << shift;
        board.shift(shift);
        board.drop_ended(hides);
        board.shift(0);
        EXPECT_EQ(texts(board, 1'500'000), texts_t{}) << "kept after it ended, shift " << shift;
    }
}

TEST(SubtitleBoard, HoldsAFewDozenCuesBelowItsCapacity) {
    subtitle_board board;
    for (std::size_t i = 0; i < subtitle_board::capacity; ++i) {
        ASSERT_TRUE(board.below_capacity());
        board.put(cue(static_cast<std::int64_t>(i) * 1'000'000, 500'000, "line"));
    }
    EXPECT_FALSE(board.below_capacity());
    board.drop_ended(10'000'000);
    EXPECT_TRUE(board.below_capacity());
}

}  // namespace
