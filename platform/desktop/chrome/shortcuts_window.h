#pragma once

#include <gtk/gtk.h>

#include <string>

// The window F1, ? and Ctrl+? open: every key the player has, from the list the keys themselves
// are read from (player_keys.h).
namespace platform::desktop {

// The GtkBuilder markup of the shortcuts window, one group per section of the list.
std::string shortcuts_markup();

// Shows the window over the player's, made the first time.
void show_shortcuts(GtkWindow* over);

}  // namespace platform::desktop
