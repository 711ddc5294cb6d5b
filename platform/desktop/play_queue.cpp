/*
 * Keeps a list of entries and an index into it, and hands back a copy of the entry to open
 * whenever a call makes one due; an empty answer means there is nothing to open. Steps, picks and
 * removals of the current entry end in go_to, which does not check its index, so its callers check
 * or wrap it first. Edits to the list adjust the index in the same call: it stays below the size
 * while there are entries and is 0 when there are none.
 */
#include "platform/desktop/play_queue.h"

#include <algorithm>
#include <iterator>

#include "platform/foundation/translation.h"

namespace platform::desktop {

char const* repeat_mode_text(repeat_mode mode) noexcept {
    switch (mode) {
    case repeat_mode::this_entry: return foundation::translatable("Repeat: this one");
    case repeat_mode::all: return foundation::translatable("Repeat: the whole queue");
    case repeat_mode::off: break;
    }
    return foundation::translatable("Repeat: off");
}

char const* repeat_mode_name(repeat_mode mode) noexcept {
    switch (mode) {
    case repeat_mode::this_entry: return "this";
    case repeat_mode::all: return "all";
    case repeat_mode::off: break;
    }
    return "off";
}

std::optional<repeat_mode> repeat_mode_named(std::string_view name) noexcept {
    // Matches against repeat_mode_name, so the two directions cannot disagree; a new mode has to
    // join this list to be found by its name.
    for (auto mode : {repeat_mode::off, repeat_mode::this_entry, repeat_mode::all})
        if (name == repeat_mode_name(mode)) return mode;
    return std::nullopt;
}

std::optional<std::size_t> play_queue::current() const noexcept {
    if (entries_.empty()) return std::nullopt;
    return current_;
}

std::string const* play_queue::current_entry() const noexcept {
    return entries_.empty() ? nullptr : &entries_[current_];
}

std::optional<std::string> play_queue::go_to(std::size_t index) {
    current_ = index;
    return entries_[current_];
}

std::optional<std::string> play_queue::replace(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    current_ = 0;
    if (entries_.empty()) return std::nullopt;
    return entries_.front();
}

std::optional<std::string> play_queue::append(std::vector<std::string> const& entries) {
    bool was_empty = entries_.empty();
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    // An empty list added to an empty queue leaves no entry 0 for go_to to read.
    if (!was_empty || entries_.empty()) return std::nullopt;
    return go_to(0);
}

void play_queue::insert_after_current(std::vector<std::string> const& entries) {
    if (entries_.empty()) {
        entries_ = entries;
        current_ = 0;
        return;
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(current_ + 1), entries.begin(), entries.end());
}

void play_queue::expand_current(std::vector<std::string> const& entries) {
    if (entries.empty()) return;
    if (entries_.empty()) {
        entries_ = entries;
        current_ = 0;
        return;
    }
    // The index stays as it is and now names the first newcomer: a, b, c with b current, expanded
    // to x, y, becomes a, x, y, c with x current.
    auto at = entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(current_));
    entries_.insert(at, entries.begin(), entries.end());
}

bool play_queue::has_next() const noexcept {
    if (entries_.empty()) return false;
    // A lone entry has no next even when repeating all, since going round would only lead back to
    // it.
    return current_ + 1 < entries_.size() || (repeat_ == repeat_mode::all && entries_.size() > 1);
}

bool play_queue::has_previous() const noexcept {
    if (entries_.empty()) return false;
    return current_ > 0 || (repeat_ == repeat_mode::all && entries_.size() > 1);
}

std::optional<std::string> play_queue::next() {
    if (!has_next()) return std::nullopt;
    return go_to((current_ + 1) % entries_.size());
}

std::optional<std::string> play_queue::previous() {
    if (!has_previous()) return std::nullopt;
    return go_to(current_ == 0 ? entries_.size() - 1 : current_ - 1);
}

std::optional<std::string> play_queue::after_end() {
    if (entries_.empty()) return std::nullopt;
    if (repeat_ == repeat_mode::this_entry) return entries_[current_];
    if (current_ + 1 < entries_.size()) return go_to(current_ + 1);
    // Unlike next(), this starts a lone entry over, as go_to(0) needs no second entry.
    if (repeat_ == repeat_mode::all) return go_to(0);
    return std::nullopt;
}

std::optional<std::string> play_queue::play(std::size_t index) {
    if (index >= entries_.size()) return std::nullopt;
    return go_to(index);
}

std::optional<std::string> play_queue::remove(std::size_t index) {
    if (index >= entries_.size()) return std::nullopt;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    if (entries_.empty()) {
        current_ = 0;
        return std::nullopt;
    }
    // The entries behind the gap moved down by one, the current one among them.
    if (index < current_) {
        --current_;
        return std::nullopt;
    }
    if (index > current_) return std::nullopt;
    // The following entry has slid into this index. If the last was removed, the new last is
    // taken: index 2 of three entries gives min(2, 1) = 1.
    return go_to(std::min(index, entries_.size() - 1));
}

bool play_queue::move(std::size_t from, std::size_t to) {
    if (from >= entries_.size() || to >= entries_.size()) return false;
    auto begin = entries_.begin();
    // Rotating shifts the entries between the two places by one: in a, b, c, d, moving 1 to 3
    // gives a, c, d, b.
    if (from < to)
        std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from + 1),
                    begin + static_cast<std::ptrdiff_t>(to + 1));
    else if (to < from)
        std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from + 1));
    // The index follows that shift: in the example c, current at 2, is now at 1.
    if (current_ == from)
        current_ = to;
    else if (from < current_ && current_ <= to)
        --current_;
    else if (to <= current_ && current_ < from)
        ++current_;
    return true;
}

}  // namespace platform::desktop
