#pragma once

#include <chrono>
#include <cstdint>

// The playback engine's margins and patience, in microseconds of its time source.
namespace platform::media::playback_timing {

using namespace std::chrono_literals;

constexpr std::int64_t us(std::chrono::microseconds value) { return value.count(); }

// Sound the engine keeps queued in the sink ahead of what is heard, and the least it lets it fall to.
constexpr std::int64_t audio_ahead = us(200ms);
constexpr std::int64_t audio_low = us(100ms);
// Sound that starts later than where the last ended by more than this is a gap: it waits for its
// time while the clock runs on without it. Less is written straight after, filled with silence.
constexpr std::int64_t audio_gap = us(30ms);
// A start or seek waits this long for sound once its first picture is there; media whose sound starts
// later plays its pictures meanwhile.
constexpr std::int64_t sound_patience = us(500ms);
// Paused pictures are made again at a new size once the area has kept it this long.
constexpr std::int64_t resize_settle = us(150ms);
// The longest the thread sleeps with nothing to wake it for.
constexpr std::int64_t longest_sleep = us(500ms);

}  // namespace platform::media::playback_timing
