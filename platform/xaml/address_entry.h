#pragma once

#include "platform/foundation/foundation.h"

namespace platform::xaml {

using namespace platform::foundation;

// Opens an address the way a user does: typed into the window's address box (its first text box)
// and Enter released there, so the page's own handling of it applies, its switches and its
// messages included. What the command line and a drop open go this way. Answers false when the
// window shows no text box.
bool enter_address(hstring const& address);

// Whether the window has an address box to enter an address in, shown or not (the pane that holds
// it closes while media plays).
bool has_address_box();

}  // namespace platform::xaml
