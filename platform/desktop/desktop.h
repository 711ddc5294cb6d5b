#pragma once

#include "platform/desktop/gtk_ptr.h"

namespace platform::storage {
class picker_backend;
}
namespace platform::popups {
class dialog_backend;
}

// What the pieces of the desktop backend share: the window dialogs and pickers are modal on, and the
// cleanup of the backends when the application ends.
namespace platform::desktop {

// The application's window while it exists, or null.
GtkWindow* main_window() noexcept;
// A dialog or chooser on the window closed: the keyboard goes back to the window (see
// window_presenter::take_keyboard_back).
void return_keyboard() noexcept;

// The components load, on an idle moment, once the user sets about opening something (types an
// address, opens the file chooser, drags something over the window): the window waiting for its user
// needs none of them, and by the time the media is asked for they are there. Once.
void load_components_soon() noexcept;

// The application ends: dialogs and pickers still open go, unanswered.
void close_dialogs() noexcept;
void close_pickers() noexcept;

// The file chooser and the dialogs, as the desktop's backend gives them.
storage::picker_backend& file_picker_backend();
popups::dialog_backend& message_dialog_backend();

}  // namespace platform::desktop
