#pragma once

#include <functional>

#include "platform/xaml/controls.h"

namespace platform::xaml {

// Visits the element and everything it holds, the element first, in the order the layout shows
// them: a content control's content, a user control's content, a split view's pane and then its
// content, a panel's children. The visit answers false to stop; the walk answers whether it ran to
// the end.
bool for_each_element(com_ptr<IInspectable> const& root, std::function<bool(com_ptr<UIElement> const&)> const& visit);

// The first element of the class in that order, or null.
template <typename Element>
com_ptr<Element> first_element(com_ptr<IInspectable> const& root) {
    com_ptr<Element> found;
    for_each_element(root, [&](com_ptr<UIElement> const& element) {
        found = element.try_as<Element>();
        return !found;
    });
    return found;
}

}  // namespace platform::xaml
