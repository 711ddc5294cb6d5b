#pragma once

#include <cstdint>

#include "platform/media/media_element.h"

// What the playback keys, the transport controls and the desktop's media controls (MPRIS) do to a
// media element, in one place so they always agree.
namespace platform::desktop {

void toggle_play(media::MediaElement& element);
// Clamped to the media: never before its start or past its end.
void seek_by(media::MediaElement& element, std::int64_t microseconds);
void seek_to(media::MediaElement& element, std::int64_t microseconds);
void volume_by(media::MediaElement& element, double step);
void toggle_mute(media::MediaElement& element);

// The speeds the bar offers, slowest first; the keys step through them.
inline constexpr double playback_speeds[] = {0.5, 0.75, 1, 1.25, 1.5, 2};
// The next speed faster (`steps` > 0) or slower, stopping at the ends.
void speed_by(media::MediaElement& element, int steps);
// The speed offered nearest to `rate`, so that what the desktop asks for is one the bar and the
// keys show; a rate that is not a number changes nothing.
void speed_nearest(media::MediaElement& element, double rate);

}  // namespace platform::desktop
