#pragma once

#include <algorithm>
#include <cstdint>

// How far the sound or the subtitles are moved against the picture, in microseconds: positive is
// later. The keys move them a step at a time, and they stay within a bound no device or subtitle
// file needs more than.
namespace platform::media::sync_offsets {

constexpr std::int64_t step = 100'000;
constexpr std::int64_t limit = 10'000'000;

// Within the bound, on a whole step: a value kept in the state file may have been typed by hand.
constexpr std::int64_t bounded(std::int64_t offset) noexcept {
    std::int64_t clamped = std::clamp(offset, -limit, limit);
    std::int64_t whole = clamped / step * step;
    std::int64_t rest = clamped - whole;
    if (rest * 2 >= step) whole += step;
    if (rest * 2 <= -step) whole -= step;
    return whole;
}

// `steps` steps later (negative: earlier) from `offset`, stopping at the bound.
constexpr std::int64_t moved(std::int64_t offset, int steps) noexcept {
    return bounded(bounded(offset) + static_cast<std::int64_t>(steps) * step);
}

}  // namespace platform::media::sync_offsets
