/*
 * Turns relative and absolute requests into property changes on the media element, reading its
 * present state each time and keeping none here. Positions and durations are in microseconds,
 * volume runs from 0 to 1.
 */
#include "platform/desktop/playback_actions.h"

#include <algorithm>
#include <cstdio>

namespace platform::desktop {

void toggle_play(media::MediaElement& element) {
    // Buffering is playing that waits for data: the toggle pauses it.
    auto state = element.CurrentState();
    if (state == media::MediaElementState::Playing || state == media::MediaElementState::Buffering)
        element.Pause();
    else
        element.Play();
}

void seek_by(media::MediaElement& element, std::int64_t microseconds) {
    seek_to(element, element.Position() + microseconds);
}

void seek_to(media::MediaElement& element, std::int64_t microseconds) {
    // std::clamp needs its upper bound not to be below the lower one, so a negative duration
    // counts as 0; with a duration of 0 each seek lands at the start.
    std::int64_t end = std::max<std::int64_t>(element.NaturalDuration(), 0);
    element.Position(std::clamp<std::int64_t>(microseconds, 0, end));
}

void volume_by(media::MediaElement& element, double step) {
    element.Volume(std::clamp(element.Volume() + step, 0.0, 1.0));
}

void toggle_mute(media::MediaElement& element) { element.IsMuted(!element.IsMuted()); }

std::string clock_text(std::int64_t microseconds) {
    // Part seconds are dropped, not rounded: 3725900000 gives 3725 seconds, shown as 1:02:05.
    long long seconds = std::max<std::int64_t>(microseconds, 0) / 1000000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace platform::desktop
