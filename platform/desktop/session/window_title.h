#pragma once

#include <string>

#include "platform/media/media_element.h"

namespace platform::desktop {

// The player's name alone.
inline constexpr char player_name[] = "Tavolinquester";

// What the media is called: its title tag, else its file's name, else the last part of its
// address's path (percent-decoded, without the query), else the server it comes from.
std::string media_title(media::MediaDescription const& description);

// What the window's title says: "<media> — Tavolinquester" while media is open, the media named as
// media_title does, and "<chapter> — <media> — Tavolinquester" at a position in a chapter with a
// title; the player's name alone otherwise.
std::string window_title(media::MediaElementState state, media::MediaDescription const& description,
                         std::int64_t position = 0);

}  // namespace platform::desktop
