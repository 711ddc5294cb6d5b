#pragma once

#include "platform/foundation/hstring.h"

namespace platform::media {

// The web page whose media last failed to play, with the message its failure gave: the dialog that
// shows that message is about that page, and can offer it to a web browser instead. The message is
// what ties them: the page's code shows the failure's message and nothing else.
void remember_unplayed_web_page(foundation::hstring message, foundation::hstring address);
// The page whose failure gave this message; empty when no web page's did.
foundation::hstring unplayed_web_page(foundation::hstring const& message);

}  // namespace platform::media
