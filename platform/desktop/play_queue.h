#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

// What plays after the media at the end of it: nothing (the queue stops at its last entry), the
// same entry again, or the whole queue again from its first entry.
enum class repeat_mode { off, this_entry, all };

// How a repeat mode is said to the user, to be translated where it is shown.
char const* repeat_mode_text(repeat_mode mode) noexcept;
// Its name as an action's state has it ("off", "this", "all"), and the mode of such a name.
char const* repeat_mode_name(repeat_mode mode) noexcept;
std::optional<repeat_mode> repeat_mode_named(std::string_view name) noexcept;

// The addresses the player goes through, one after the other, and the one it plays. Each entry is
// opened as if typed into the address box; the queue only says which one is due. An empty queue
// has no current entry; a queue with entries always has one.
class play_queue {
public:
    std::vector<std::string> const& entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    // The entry playing, or nothing for an empty queue.
    std::optional<std::size_t> current() const noexcept;
    std::string const* current_entry() const noexcept;

    repeat_mode repeat() const noexcept { return repeat_; }
    void repeat(repeat_mode mode) noexcept { repeat_ = mode; }

    // The queue becomes these entries, the first of them current. Answers it (nothing for none).
    std::optional<std::string> replace(std::vector<std::string> entries);
    // Adds entries at the end. Answers the one to play when the queue was empty: the first added.
    std::optional<std::string> append(std::vector<std::string> const& entries);
    // Adds entries right after the current one (the rest of a pick of several files).
    void insert_after_current(std::vector<std::string> const& entries);
    // The current entry stands for these (a web page's playlist, of which the first is playing):
    // they take its place, the first of them current. Nothing changes for none.
    void expand_current(std::vector<std::string> const& entries);

    // Whether the user can go forward or back from the current entry (repeat all goes round).
    bool has_next() const noexcept;
    bool has_previous() const noexcept;
    // The user goes forward or back: answers the entry now current, or nothing when there is none
    // that way (the current entry stays).
    std::optional<std::string> next();
    std::optional<std::string> previous();
    // The current entry played to its end: answers what plays now, as the repeat mode says, or
    // nothing when the queue is done (the last entry stays current).
    std::optional<std::string> after_end();
    // The user picks an entry: answers it, or nothing for an index past the end.
    std::optional<std::string> play(std::size_t index);

    // Takes an entry out. When it was the current one, the entry after it (else the one before)
    // becomes current and is answered, to be played; otherwise nothing is answered.
    std::optional<std::string> remove(std::size_t index);
    // Moves an entry to another place; the current entry stays current wherever it goes. Answers
    // false for an index past the end.
    bool move(std::size_t from, std::size_t to);

private:
    std::optional<std::string> go_to(std::size_t index);

    std::vector<std::string> entries_;
    std::size_t current_ = 0;  // meaningful only when there are entries
    repeat_mode repeat_ = repeat_mode::off;
};

}  // namespace platform::desktop
