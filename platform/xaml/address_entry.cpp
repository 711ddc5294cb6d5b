/*
 * Looks up the first text box under the current window's content, sets its text before raising
 * Enter, and changes nothing when there is none.
 */
#include "platform/xaml/address_entry.h"

#include "platform/xaml/element_tree.h"
#include "platform/xaml/window.h"

namespace platform::xaml {

bool enter_address(hstring const& address) {
    auto box = first_element<TextBox>(Window::Current()->Content());
    if (!box) return false;
    box->Text(address);
    box->raise_key_up(VirtualKey::Enter);
    return true;
}

bool has_address_box() { return first_element<TextBox>(Window::Current()->Content()) != nullptr; }

}  // namespace platform::xaml
