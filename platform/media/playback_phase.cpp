/*
 * Maps a playback phase to a fixed name, and together with the play request to the state a media
 * element is told, keeping nothing between calls.
 */
#include "platform/media/playback_phase.h"

namespace platform::media {

char const* to_string(playback_phase phase) noexcept {
    switch (phase) {
        case playback_phase::opening: return "opening";
        case playback_phase::prerolling: return "prerolling";
        case playback_phase::playing: return "playing";
        case playback_phase::buffering: return "buffering";
        case playback_phase::ended: return "ended";
        case playback_phase::stopped: return "stopped";
    }
    // Reached only by a value outside the cases above, so the result is never null.
    return "?";
}

MediaElementState element_state(playback_phase phase, bool playing, bool prerollBuffering) noexcept {
    switch (phase) {
        case playback_phase::opening: return MediaElementState::Opening;
        case playback_phase::stopped: return MediaElementState::Stopped;
        case playback_phase::ended: return MediaElementState::Paused;  // the element is paused when it hears of the end
        default: break;
    }
    // Tested before buffering, so a paused wait for data gives Paused, not Buffering.
    if (!playing) return MediaElementState::Paused;
    if (phase == playback_phase::buffering) return MediaElementState::Buffering;
    if (phase == playback_phase::prerolling && prerollBuffering) return MediaElementState::Buffering;
    // Also the answer for a preroll whose flag is false while playing is true.
    return MediaElementState::Playing;
}

}  // namespace platform::media
