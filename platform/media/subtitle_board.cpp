#include "platform/media/subtitle_board.h"

#include <algorithm>

namespace platform::media {

namespace {

bool shows_nothing(SampleInfo const& info, IMediaStreamSample* sample) {
    if (info.width > 0) return false;
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    return failed(sample->GetData(&data, &size)) || size == 0;
}

}  // namespace

bool subtitle_board::has_room() const {
    std::lock_guard lock{mutex_};
    return cues_.size() < capacity;
}

void subtitle_board::put(timed_sample subtitle) {
    std::lock_guard lock{mutex_};
    cues_.push_back(std::move(subtitle));
}

void subtitle_board::drop_ended(std::int64_t media_time) {
    std::lock_guard lock{mutex_};
    // One that stands until the next has ended once a later one started by then.
    auto ended = [&](std::size_t i) {
        auto const& info = cues_[i].info;
        if (info.durationMicroseconds > 0) return info.timeMicroseconds + info.durationMicroseconds <= media_time;
        for (std::size_t later = i + 1; later < cues_.size(); ++later) {
            auto const& next = cues_[later].info;
            if (next.timeMicroseconds > info.timeMicroseconds) return next.timeMicroseconds <= media_time;
        }
        return false;
    };
    std::deque<timed_sample> kept;
    for (std::size_t i = 0; i < cues_.size(); ++i)
        if (!ended(i)) kept.push_back(cues_[i]);
    if (kept.size() != cues_.size()) cues_ = std::move(kept);
}

void subtitle_board::clear() {
    std::lock_guard lock{mutex_};
    cues_.clear();
}

std::vector<timed_sample> subtitle_board::at(std::int64_t media_time) const {
    std::lock_guard lock{mutex_};
    std::vector<timed_sample> standing;
    for (std::size_t i = 0; i < cues_.size(); ++i) {
        auto const& info = cues_[i].info;
        if (info.timeMicroseconds > media_time) continue;
        bool stands =
            info.durationMicroseconds > 0 ? media_time < info.timeMicroseconds + info.durationMicroseconds : true;
        if (info.durationMicroseconds <= 0)
            for (std::size_t later = i + 1; later < cues_.size(); ++later) {
                auto const& next = cues_[later].info;
                if (next.timeMicroseconds > info.timeMicroseconds && next.timeMicroseconds <= media_time) {
                    stands = false;
                    break;
                }
            }
        if (stands && !shows_nothing(info, cues_[i].sample.get())) standing.push_back(cues_[i]);
    }
    return standing;
}

}  // namespace platform::media
