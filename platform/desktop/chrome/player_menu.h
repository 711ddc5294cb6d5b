#pragma once

#include <gio/gio.h>

#include "platform/desktop/gtk_ptr.h"

// The right-click menu on the picture: every command of the player's key list that has a place in a
// menu, grouped as the shortcuts window groups them, each with its key beside it.
namespace platform::desktop {

gobject_ptr<GMenu> player_menu();

}  // namespace platform::desktop
