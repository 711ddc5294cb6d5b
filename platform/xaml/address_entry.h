#pragma once

#include "platform/foundation/foundation.h"

namespace platform::xaml {

using namespace platform::foundation;

// Opens an address the way a user does: typed into the window's address box (its first text box)
// and Enter released there, so the page's own handling of it applies, its switches and its
// messages included. What the command line and a drop open go this way. Answers false when the
// window shows no text box.
bool enter_address(hstring const& address);

}  // namespace platform::xaml
