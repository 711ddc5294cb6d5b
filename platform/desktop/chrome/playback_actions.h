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

// The speeds the bar offers, slowest first; the keys step through them.
inline constexpr double playback_speeds[] = {0.5, 0.75, 1, 1.25, 1.5, 2};
// The next speed faster (`steps` > 0) or slower, stopping at the ends.
void speed_by(media::MediaElement& element, int steps);

// Choosing tracks; what is chosen is said in a few words for the screen ("Audio: High (German)").
// A track the media does not have is not chosen, and nothing is said.
std::string choose_audio(media::MediaElement& element, int index);
std::string choose_subtitles(media::MediaElement& element, int index);  // -1: off
// The next sound track, round to the first.
std::string cycle_audio(media::MediaElement& element);
// The next subtitle track, then off, then the first again.
std::string cycle_subtitles(media::MediaElement& element);
// Off, or back on with the track shown last (`last`, kept by the caller), else the first.
std::string toggle_subtitles(media::MediaElement& element, int& last);

// A time as the player shows it: m:ss, and h:mm:ss from an hour on. Negative times show as 0:00.
std::string clock_text(std::int64_t microseconds);

}  // namespace platform::desktop
