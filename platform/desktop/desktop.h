#pragma once

#include "platform/desktop/gtk_ptr.h"

// What the pieces of the desktop backend share: the window dialogs and pickers are modal on, and the
// cleanup of the backends when the application ends.
namespace platform::desktop {

// The application's window while it exists, or null.
GtkWindow* main_window() noexcept;

// The application ends: dialogs and pickers still open go, unanswered.
void close_dialogs() noexcept;
void close_pickers() noexcept;

}  // namespace platform::desktop
