#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/picture_queue.h"

namespace platform::media {

// The subtitles read ahead of the clock, for whoever shows the pictures: the playback thread puts up
// what it reads, the one showing the pictures asks what stands at the media time it shows. A
// subtitle whose duration is 0 stands until a later one of its track starts; an empty text shows
// nothing and only ends what stood before it. Each call takes the board's lock: the two sides may be
// on any threads.
class subtitle_board {
public:
    static constexpr std::size_t capacity = 64;

    // The playback thread's side.
    // Whether it holds fewer subtitles than its capacity.
    bool below_capacity() const;
    void put(timed_sample subtitle);
    // Forgets what ended before the media time.
    void drop_ended(std::int64_t media_time);
    // Takes everything down: a seek, another track, the end.
    void clear();

    // The shower's side: what stands at the media time, in the order it was put up.
    std::vector<timed_sample> at(std::int64_t media_time) const;

    // Either side: every subtitle shows and hides this much later (negative: earlier) than its own
    // times say, for a subtitle file that is off by a constant.
    void shift(std::int64_t offset);
    std::int64_t shift() const;

private:
    std::optional<std::int64_t> end_of(std::size_t i) const;

    mutable std::mutex mutex_;
    std::deque<timed_sample> cues_;
    std::int64_t shift_ = 0;
};

}  // namespace platform::media
