/*
 * Keeps cues in the order they were put up and works out, at each query, which of them stand. The
 * playback thread adds cues with put() and prunes them with drop_ended(), while at() hands out
 * copies that stay usable after the lock is released. Both drop_ended() and at() subtract the
 * shift from the given time, so the stored times stay as they were read.
 */
#include "platform/media/subtitle_board.h"

namespace platform::media {

namespace {

// A cue with a width counts as visible without a look at its data; for the others, data that
// cannot be had counts as empty.
bool shows_nothing(SampleInfo const& info, IMediaStreamSample* sample) {
    if (info.width > 0) return false;
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    return failed(sample->GetData(&data, &size)) || size == 0;
}

}  // namespace

bool subtitle_board::below_capacity() const {
    std::lock_guard lock{mutex_};
    return cues_.size() < capacity;
}

void subtitle_board::put(timed_sample subtitle) {
    std::lock_guard lock{mutex_};
    cues_.push_back(std::move(subtitle));
}

// When the cue at `i` stops standing: its time and duration, or, without a duration, when a later one
// of its track starts; none while no later one came.
std::optional<std::int64_t> subtitle_board::end_of(std::size_t i) const {
    // Runs with mutex_ already held by the caller; the mutex is not recursive, so locking here
    // would hang.
    auto const& info = cues_[i].info;
    if (info.durationMicroseconds > 0) return info.timeMicroseconds + info.durationMicroseconds;
    // Only a strictly later start ends a cue: of three without a duration at 2 s, 2 s and 5 s, the
    // first two both stand until 5 s.
    for (std::size_t later = i + 1; later < cues_.size(); ++later)
        if (cues_[later].info.timeMicroseconds > info.timeMicroseconds) return cues_[later].info.timeMicroseconds;
    return std::nullopt;
}

void subtitle_board::drop_ended(std::int64_t media_time) {
    std::lock_guard lock{mutex_};
    media_time -= shift_;
    std::vector<bool> ended(cues_.size());
    bool any = false;
    for (std::size_t i = 0; i < cues_.size(); ++i) {
        auto end = end_of(i);
        any |= ended[i] = end && *end <= media_time;
    }
    if (!any) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cues_.size(); ++i)
        if (!ended[i]) cues_[kept++] = std::move(cues_[i]);
    cues_.erase(cues_.begin() + static_cast<std::ptrdiff_t>(kept), cues_.end());
}

void subtitle_board::clear() {
    std::lock_guard lock{mutex_};
    cues_.clear();
}

std::vector<timed_sample> subtitle_board::at(std::int64_t media_time) const {
    std::lock_guard lock{mutex_};
    // With a shift of 500000, a cue timed 2000000 first shows at media time 2500000.
    media_time -= shift_;
    std::vector<timed_sample> standing;
    for (std::size_t i = 0; i < cues_.size(); ++i) {
        if (cues_[i].info.timeMicroseconds > media_time) continue;
        auto end = end_of(i);
        // The end is exclusive. Empty cues are filtered out here and not in put(), because
        // end_of() needs them to end the ones before.
        if ((!end || media_time < *end) && !shows_nothing(cues_[i].info, cues_[i].sample.get()))
            standing.push_back(cues_[i]);
    }
    return standing;
}

void subtitle_board::shift(std::int64_t offset) {
    std::lock_guard lock{mutex_};
    shift_ = offset;
}

std::int64_t subtitle_board::shift() const {
    std::lock_guard lock{mutex_};
    return shift_;
}

}  // namespace platform::media
