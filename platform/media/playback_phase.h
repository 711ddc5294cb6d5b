#pragma once

#include <cstdint>

namespace platform::media {

enum class MediaElementState : std::int32_t {
    Closed = 0,
    Opening = 1,
    Buffering = 2,
    Playing = 3,
    Paused = 4,
    Stopped = 5
};

// Where the playback thread is with its media, from the open to the end.
enum class playback_phase {
    opening,     // the source is still opening its media
    prerolling,  // after the start or a seek: waits for something to show and to hear
    playing,     // plays, or shows where it is paused
    buffering,   // everything still to come waits for data
    ended,       // played to the end: rests paused at the start
    stopped,     // stopped: rests at the start with nothing shown
};

char const* to_string(playback_phase phase) noexcept;

// Resting at the start, after the end or a stop: nothing is read until play or a seek.
constexpr bool at_rest(playback_phase phase) noexcept {
    return phase == playback_phase::ended || phase == playback_phase::stopped;
}

// The element's state for where playback is: its phase, whether it is to play, and whether a
// preroll that lasts is being told as buffering.
MediaElementState element_state(playback_phase phase, bool playing, bool prerollBuffering) noexcept;

}  // namespace platform::media
