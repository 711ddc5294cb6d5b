#pragma once

#include "platform/backend.h"

// The desktop as the platform's backend: the GtkApplication's UI loop, the GTK file chooser and the
// modal dialogs. The player's entry installs it. Declared apart from the rest of the desktop so that
// the entry needs no GTK.
namespace platform::desktop {

platform::backend const& backend();

}  // namespace platform::desktop
