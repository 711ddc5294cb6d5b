#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/translation.h"
#include "platform/media/media_element.h"

// What the playback keys and the transport controls say of a media element, in one place so the two
// always agree: the tracks they choose, the times they show.
namespace platform::desktop {

// Choosing tracks; what is chosen is said in a few words for the screen ("Audio: High (German)").
// A track the media does not have is not chosen, and nothing is said.
std::string choose_audio(media::MediaElement& element, int index);
std::string choose_subtitles(media::MediaElement& element, int index);  // -1: off
// The next sound track, round to the first.
std::string cycle_audio(media::MediaElement& element);
// The next subtitle track, then off, then the first again.
std::string cycle_subtitles(media::MediaElement& element);
// The one before: from none the last track, from the first none.
std::string cycle_subtitles_back(media::MediaElement& element);
// Off, or back on with the track shown last (`last`, kept by the caller), else the first.
std::string toggle_subtitles(media::MediaElement& element, int& last);

// Deinterlacing turned off, or on again, for media with video; what it is now, for the screen
// ("Deinterlacing: on"), with a word where the video says it is progressive. Without video nothing
// is turned and nothing said.
std::string toggle_deinterlacing(media::MediaElement& element);
// Loudness evened out, or no longer; what it is now ("Even out loudness: on").
std::string toggle_loudness(media::MediaElement& element);
std::string loudness_text(bool on);
// For media with video, the picture made to fill the area, or to fit in it again; and the next of
// the aspect ratios it can be shown in, from the media's own. What it is now, for the screen; without
// video nothing changes and nothing is said.
std::string toggle_fill(media::MediaElement& element);
std::string fill_text(bool on);
std::string next_aspect(media::MediaElement& element);
struct picture_aspect {
    double ratio;       // width over height; 0 for the media's own
    char const* title;  // translatable
};
inline constexpr picture_aspect picture_aspects[] = {
    {0, foundation::translatable("Original")},
    {16.0 / 9, foundation::translatable("16:9")},
    {4.0 / 3, foundation::translatable("4:3")},
    {2.35, foundation::translatable("2.35:1")}};
// The entry of picture_aspects the element shows now.
std::size_t aspect_index(double ratio);
std::string aspect_text(double ratio);
std::string deinterlacing_text(bool on, media::MediaDescription const& media);

// The sound and subtitle delays in words, for the screen: "Sound 0.3 s later than the picture",
// "Subtitles 0.2 s earlier", "Subtitles in time", the number as the language writes it.
std::string sound_delay_text(std::int64_t microseconds);
std::string subtitle_delay_text(std::int64_t microseconds);

// A time as the player shows it: m:ss, and h:mm:ss from an hour on. Negative times show as 0:00.
std::string clock_text(std::int64_t microseconds);

}  // namespace platform::desktop
