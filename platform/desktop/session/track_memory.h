#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/session/player_state.h"
#include "platform/media/media_stream_source.h"

namespace platform::desktop {

// What the media's tracks speak, in order: the sound tracks' languages, then the subtitle tracks',
// "deu+eng/eng+?" ("?" for a track without one). Two episodes of a series read the same.
std::string track_languages(std::vector<media::TrackInfo> const& audio, std::vector<media::TrackInfo> const& subtitles);

// The choice of the track playing among these (-1: none).
track_choice choice_of(std::vector<media::TrackInfo> const& tracks, std::int32_t selected);

// The track among these that the choice names (-1: none, for subtitles off); nothing when none of
// them fits it.
std::optional<std::int32_t> track_for(std::vector<media::TrackInfo> const& tracks, track_choice const& choice);

}  // namespace platform::desktop
