#pragma once

#include <string>

#include "platform/media/media_stream_source.h"

namespace platform::desktop {

// A track as its menu names it: its title, else "Track N", then its language and what it is coded
// as in brackets ("Commentary (English, AAC stereo)", "Track 2 (German, SubRip)"). A file found beside
// the media says so.
std::string track_label(media::TrackInfo const& track, int index);

// A language's English name from its tag ("eng", "en", "ger"), or the tag itself when unknown.
std::string language_name(std::string const& tag);

// A chapter as the player names it: "Chapter 2: The Bridge", or "Chapter 2" without a title.
std::string chapter_label(media::ChapterInfo const& chapter, int index);

// A speed as the player shows it: "1×", "0.75×", "1.5×".
std::string speed_text(double speed);

}  // namespace platform::desktop
