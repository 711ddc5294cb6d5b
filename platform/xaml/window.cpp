/*
 * Keeps the one Window in a function-local static and tells its presenter, if set, of new content
 * and activations.
 */
#include "platform/xaml/window.h"

namespace platform::xaml {

namespace {
com_ptr<Window>& current_window() {
    static com_ptr<Window> window;
    return window;
}
}  // namespace

com_ptr<Window> Window::Current() {
    auto& window = current_window();
    if (!window) window = make<Window>();
    return window;
}

void Window::close_current() {
    com_ptr<Window> window = std::move(current_window());
    // Others may still hold the window, so its content is released explicitly; writing the field
    // directly leaves the presenter uncalled.
    if (window) window->content_ = nullptr;
}

void Window::Content(com_ptr<UIElement> const& value) {
    if (content_ == value) return;
    content_ = value;
    if (presenter_.content_changed) presenter_.content_changed(*this);
}

void Window::Activate() {
    ++activations_;
    if (presenter_.activated) presenter_.activated(*this);
}

}  // namespace platform::xaml
