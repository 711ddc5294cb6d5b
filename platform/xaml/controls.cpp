/*
 * Raises Click with the button as sender and in the arguments, unless it is disabled.
 */
#include "platform/xaml/controls.h"

namespace platform::xaml {

void ButtonBase::raise_click() {
    if (!IsEnabled()) return;
    com_ptr<IInspectable> self{static_cast<IInspectable*>(this)};
    auto args = make<RoutedEventArgs>(self);
    click_(self.get(), args.get());
}

}  // namespace platform::xaml
