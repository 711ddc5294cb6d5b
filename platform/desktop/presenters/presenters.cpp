#include <functional>
#include <vector>

#include "platform/desktop/presenters/app_bar_button_presenter.h"
#include "platform/desktop/presenters/content_presenter.h"
#include "platform/desktop/presenters/font_icon_presenter.h"
#include "platform/desktop/presenters/grid_presenter.h"
#include "platform/desktop/presenters/media_element_presenter.h"
#include "platform/desktop/presenters/presenter.h"
#include "platform/desktop/presenters/split_view_presenter.h"
#include "platform/desktop/presenters/stack_panel_presenter.h"
#include "platform/desktop/presenters/text_block_presenter.h"
#include "platform/desktop/presenters/text_box_presenter.h"
#include "platform/desktop/presenters/toggle_switch_presenter.h"

// Which presenter shows which element class.
namespace platform::desktop {

namespace {

// An element of a class the desktop has no widget for: its place in the layout, nothing more.
class placeholder_presenter final : public presenter {
public:
    explicit placeholder_presenter(com_ptr<xaml::FrameworkElement> element)
        : presenter{std::move(element), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)} {
        watch();
    }

private:
    void changed(std::u16string_view) override {}
};

using presenter_for = std::function<std::unique_ptr<presenter>(com_ptr<xaml::UIElement> const&)>;

template <typename Element, typename Presenter>
presenter_for shows() {
    return [](com_ptr<xaml::UIElement> const& element) -> std::unique_ptr<presenter> {
        if (auto e = element.try_as<Element>()) return std::make_unique<Presenter>(e);
        return nullptr;
    };
}

// Most derived classes first: an AppBarButton is also a ContentControl, a Frame too. An element of a
// class not listed shows as its place in the layout.
std::vector<presenter_for> const& presenters() {
    static std::vector<presenter_for> const table{
        shows<xaml::AppBarButton, app_bar_button_presenter>(), shows<xaml::ContentControl, content_presenter>(),
        shows<xaml::UserControl, content_presenter>(),         shows<xaml::SplitView, split_view_presenter>(),
        shows<xaml::ToggleSwitch, toggle_switch_presenter>(),  shows<xaml::TextBox, text_box_presenter>(),
        shows<xaml::FontIcon, font_icon_presenter>(),          shows<xaml::TextBlock, text_block_presenter>(),
        shows<xaml::StackPanel, stack_panel_presenter>(),      shows<xaml::Grid, grid_presenter>(),
        shows<media::MediaElement, media_element_presenter>(), shows<xaml::FrameworkElement, placeholder_presenter>(),
    };
    return table;
}

}  // namespace

std::unique_ptr<presenter> present(com_ptr<xaml::UIElement> const& element) {
    if (!element) return nullptr;
    for (auto const& shown : presenters())
        if (auto made = shown(element)) return made;
    return nullptr;
}

}  // namespace platform::desktop
