#pragma once

#include <cstdint>
#include <string>

#include "platform/media/media_element.h"

// What the playback keys and the transport controls do to a media element, in one place so the two
// always agree.
namespace platform::desktop {

void toggle_play(media::MediaElement& element);
// Clamped to the media: never before its start or past its end.
void seek_by(media::MediaElement& element, std::int64_t microseconds);
void seek_to(media::MediaElement& element, std::int64_t microseconds);
void volume_by(media::MediaElement& element, double step);
void toggle_mute(media::MediaElement& element);

// A time as the player shows it: m:ss, and h:mm:ss from an hour on. Negative times show as 0:00.
std::string clock_text(std::int64_t microseconds);

}  // namespace platform::desktop
