#pragma once

#include <functional>

#include "platform/xaml/ui_element.h"

namespace platform::xaml {

// The application's one window. Its content is the root of the element tree that a presenter shows.
class Window : public runtime_class<Window> {
public:
    static constexpr guid iid = parse_guid("6B105000-F0C6-44DA-ADB2-5917F3EAB919");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Window";

    // The window of the UI thread; created on first use.
    static com_ptr<Window> Current();

    com_ptr<UIElement> const& Content() const noexcept { return content_; }
    void Content(com_ptr<UIElement> const& value);
    // Shows the window and brings it to the front.
    void Activate();

    std::size_t activation_count() const noexcept { return activations_; }

    // What shows the window (the desktop's presenter) hears of content changes and activations.
    struct presenter {
        std::function<void(Window&)> content_changed;
        std::function<void(Window&)> activated;
    };
    void set_presenter(presenter value) { presenter_ = std::move(value); }

    // The application ended: the window and everything it shows go away.
    static void close_current();

protected:
    Window() = default;

private:
    com_ptr<UIElement> content_;
    std::size_t activations_ = 0;
    presenter presenter_;
};

}  // namespace platform::xaml
