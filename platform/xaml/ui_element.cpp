/*
 * Passes one argument object through the KeyUp handlers and returns its final Handled flag.
 */
#include "platform/xaml/ui_element.h"

namespace platform::xaml {

bool UIElement::raise_key_up(VirtualKey key) {
    // This reference keeps the element alive if a handler drops the last other one.
    com_ptr<IInspectable> self{static_cast<IInspectable*>(this)};
    auto args = make<KeyRoutedEventArgs>(self, key);
    keyUp_(self.get(), args.get());
    return args->Handled();
}

}  // namespace platform::xaml
