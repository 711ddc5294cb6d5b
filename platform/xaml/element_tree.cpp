/*
 * Walks an element tree depth first, parent before children; once visit answers false, that answer
 * passes up through every level and ends the walk.
 */
#include "platform/xaml/element_tree.h"

namespace platform::xaml {

bool for_each_element(com_ptr<IInspectable> const& root, std::function<bool(com_ptr<UIElement> const&)> const& visit) {
    auto element = root.try_as<UIElement>();
    // Content that is no element counts as walked to the end, not as a stop, so the walk continues
    // with the siblings.
    if (!element) return true;
    if (!visit(element)) return false;
    if (auto control = element.try_as<ContentControl>()) return for_each_element(control->Content(), visit);
    if (auto control = element.try_as<UserControl>()) return for_each_element(control->Content(), visit);
    if (auto split = element.try_as<SplitView>())
        return for_each_element(split->Pane(), visit) && for_each_element(split->Content(), visit);
    if (auto panel = element.try_as<Panel>())
        for (auto const& child : panel->Children())
            if (!for_each_element(child, visit)) return false;
    return true;
}

}  // namespace platform::xaml
