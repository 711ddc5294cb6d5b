#pragma once

#include <string>

#include "platform/media/media_element.h"

namespace platform::desktop {

// The player's name alone.
inline constexpr char player_name[] = "Tavolinquester";

// What the window's title says: "<media> — Tavolinquester" while media is open, where the media is
// named by its title tag, else by its file's name or the server it comes from; the player's name
// alone otherwise.
std::string window_title(media::MediaElementState state, media::MediaDescription const& description);

}  // namespace platform::desktop
