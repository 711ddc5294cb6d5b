#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/play_queue.h"

namespace {

using platform::desktop::play_queue;
using platform::desktop::repeat_mode;

enum class op { next, previous, after_end, play, remove, move, append, insert, expand };

struct step {
    op what;
    std::size_t a = 0, b = 0;              // an index, or the two of a move
    std::vector<std::string> added = {};   // for append, insert and expand
    std::optional<std::string> answer = {};
    std::optional<std::size_t> current = {};
    std::vector<std::string> entries = {};  // the whole queue after the step; empty: unchanged
};

struct queue_case {
    char const* name;
    std::vector<std::string> start;
    repeat_mode repeat;
    std::vector<step> steps;
};

std::optional<std::string> run(play_queue& queue, step const& s) {
    switch (s.what) {
    case op::next: return queue.next();
    case op::previous: return queue.previous();
    case op::after_end: return queue.after_end();
    case op::play: return queue.play(s.a);
    case op::remove: return queue.remove(s.a);
    case op::move: return queue.move(s.a, s.b) ? std::optional<std::string>{"moved"} : std::nullopt;
    case op::append: return queue.append(s.added);
    case op::insert: queue.insert_after_current(s.added); return std::nullopt;
    case op::expand: queue.expand_current(s.added); return std::nullopt;
    }
    return std::nullopt;
}

// Each case starts from a queue, goes through steps, and after each checks what the queue
// answered (the entry to open, or nothing), which entry is current, and the entries in order.
TEST(DesktopPlayQueue, GoesThroughItsEntriesAsTheUserAndTheRepeatModeSay) {
    std::vector<std::string> const abc{"a", "b", "c"};
    std::vector<queue_case> const cases{
        {"forward to the last, then no further", abc, repeat_mode::off,
         {{op::next, 0, 0, {}, "b", 1}, {op::next, 0, 0, {}, "c", 2}, {op::next, 0, 0, {}, {}, 2}}},
        {"back from the first goes nowhere", abc, repeat_mode::off,
         {{op::previous, 0, 0, {}, {}, 0}, {op::next, 0, 0, {}, "b", 1}, {op::previous, 0, 0, {}, "a", 0}}},
        {"the end plays on, and the queue is done after the last", abc, repeat_mode::off,
         {{op::after_end, 0, 0, {}, "b", 1}, {op::after_end, 0, 0, {}, "c", 2}, {op::after_end, 0, 0, {}, {}, 2}}},
        {"repeat this plays the same entry at its end", abc, repeat_mode::this_entry,
         {{op::after_end, 0, 0, {}, "a", 0}, {op::after_end, 0, 0, {}, "a", 0}, {op::next, 0, 0, {}, "b", 1}}},
        {"repeat all goes round at both ends", abc, repeat_mode::all,
         {{op::previous, 0, 0, {}, "c", 2}, {op::after_end, 0, 0, {}, "a", 0}, {op::play, 2, 0, {}, "c", 2},
          {op::next, 0, 0, {}, "a", 0}}},
        {"repeat all with one entry replays it at its end only", {"a"}, repeat_mode::all,
         {{op::next, 0, 0, {}, {}, 0}, {op::after_end, 0, 0, {}, "a", 0}}},
        {"a pick past the end changes nothing", abc, repeat_mode::off,
         {{op::play, 1, 0, {}, "b", 1}, {op::play, 3, 0, {}, {}, 1}}},
        {"removing an entry before the current keeps the current", abc, repeat_mode::off,
         {{op::play, 2, 0, {}, "c", 2}, {op::remove, 0, 0, {}, {}, 1, {"b", "c"}}}},
        {"removing the current plays the one after it", abc, repeat_mode::off,
         {{op::play, 1, 0, {}, "b", 1}, {op::remove, 1, 0, {}, "c", 1, {"a", "c"}}}},
        {"removing the current last entry plays the one before", abc, repeat_mode::off,
         {{op::play, 2, 0, {}, "c", 2}, {op::remove, 2, 0, {}, "b", 1, {"a", "b"}}}},
        {"removing after the current, and past the end", abc, repeat_mode::off,
         {{op::remove, 2, 0, {}, {}, 0, {"a", "b"}}, {op::remove, 5, 0, {}, {}, 0, {"a", "b"}}}},
        {"removing the only entry empties the queue", {"a"}, repeat_mode::off,
         {{op::remove, 0, 0, {}, {}, {}, {}}, {op::next, 0, 0, {}, {}, {}}, {op::after_end, 0, 0, {}, {}, {}}}},
        {"moving the current entry takes the mark along", abc, repeat_mode::off,
         {{op::move, 0, 2, {}, "moved", 2, {"b", "c", "a"}}, {op::move, 2, 1, {}, "moved", 1, {"b", "a", "c"}}}},
        {"moving another entry across the current shifts it", abc, repeat_mode::off,
         {{op::play, 1, 0, {}, "b", 1}, {op::move, 0, 2, {}, "moved", 0, {"b", "c", "a"}},
          {op::move, 2, 0, {}, "moved", 1, {"a", "b", "c"}}, {op::move, 3, 0, {}, {}, 1, {"a", "b", "c"}}}},
        {"appending keeps the current; to an empty queue it starts the first", {}, repeat_mode::off,
         {{op::next, 0, 0, {}, {}, {}}, {op::append, 0, 0, {"x", "y"}, "x", 0, {"x", "y"}},
          {op::append, 0, 0, {"z"}, {}, 0, {"x", "y", "z"}}, {op::after_end, 0, 0, {}, "y", 1}}},
        {"the rest of a pick goes right after the current", abc, repeat_mode::off,
         {{op::play, 1, 0, {}, "b", 1}, {op::insert, 0, 0, {"p", "q"}, {}, 1, {"a", "b", "p", "q", "c"}},
          {op::next, 0, 0, {}, "p", 2}}},
        {"a page's playlist takes the page's place, its first entry current", abc, repeat_mode::off,
         {{op::play, 1, 0, {}, "b", 1}, {op::expand, 0, 0, {"b1", "b2"}, {}, 1, {"a", "b1", "b2", "c"}},
          {op::expand, 0, 0, {}, {}, 1, {"a", "b1", "b2", "c"}}, {op::after_end, 0, 0, {}, "b2", 2}}},
        {"a page's playlist fills an empty queue", {}, repeat_mode::off,
         {{op::expand, 0, 0, {"p1", "p2"}, {}, 0, {"p1", "p2"}}, {op::next, 0, 0, {}, "p2", 1}}},
    };
    for (auto const& c : cases) {
        play_queue queue;
        EXPECT_EQ(queue.replace(c.start), c.start.empty() ? std::nullopt : std::optional{c.start.front()}) << c.name;
        queue.repeat(c.repeat);
        std::vector<std::string> entries = c.start;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            auto const& s = c.steps[i];
            EXPECT_EQ(run(queue, s), s.answer) << c.name << ", step " << i;
            EXPECT_EQ(queue.current(), s.current) << c.name << ", step " << i;
            if (!s.entries.empty() || (s.what == op::remove && !s.current)) entries = s.entries;
            EXPECT_EQ(queue.entries(), entries) << c.name << ", step " << i;
            if (auto index = queue.current())
                EXPECT_EQ(*queue.current_entry(), entries[*index]) << c.name << ", step " << i;
            else
                EXPECT_EQ(queue.current_entry(), nullptr) << c.name << ", step " << i;
        }
    }
}

// Whether next and previous lead anywhere is what the bar's buttons and MPRIS show.
TEST(DesktopPlayQueue, SaysWhetherThereIsANextAndAPreviousEntry) {
    struct Case {
        std::vector<std::string> entries;
        std::size_t at;
        repeat_mode repeat;
        bool next, previous;
    };
    for (auto const& [entries, at, repeat, next, previous] : std::vector<Case>{
             {{}, 0, repeat_mode::off, false, false},
             {{"a"}, 0, repeat_mode::off, false, false},
             {{"a"}, 0, repeat_mode::all, false, false},
             {{"a", "b"}, 0, repeat_mode::off, true, false},
             {{"a", "b"}, 1, repeat_mode::off, false, true},
             {{"a", "b"}, 1, repeat_mode::this_entry, false, true},
             {{"a", "b"}, 1, repeat_mode::all, true, true},
             {{"a", "b", "c"}, 1, repeat_mode::off, true, true},
         }) {
        play_queue queue;
        queue.replace(entries);
        queue.play(at);
        queue.repeat(repeat);
        EXPECT_EQ(queue.has_next(), next) << entries.size() << " entries at " << at;
        EXPECT_EQ(queue.has_previous(), previous) << entries.size() << " entries at " << at;
    }
}

// A replaced queue starts over at its first entry, whatever was current before.
TEST(DesktopPlayQueue, AReplacedQueueStartsAtItsFirstEntry) {
    play_queue queue;
    queue.replace({"a", "b", "c"});
    queue.play(2);
    EXPECT_EQ(queue.replace({"x", "y"}), "x");
    EXPECT_EQ(queue.current(), 0u);
    EXPECT_EQ(queue.replace({}), std::nullopt);
    EXPECT_EQ(queue.current(), std::nullopt);
}

}  // namespace
