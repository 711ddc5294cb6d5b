#pragma once

#include <gdk/gdk.h>

#include "platform/xaml/routed_events.h"

namespace platform::desktop {

// The virtual key of a GDK key value: letters by their upper case, the keypad's digits as NumberPad
// keys, Return and KP_Enter both Enter; VirtualKey::None for a key that has none.
xaml::VirtualKey virtual_key_for(guint keyval) noexcept;

}  // namespace platform::desktop
