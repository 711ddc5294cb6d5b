#pragma once

#include "platform/xaml/page.h"

namespace platform::xaml {

class NavigationFailedEventArgs : public runtime_class<NavigationFailedEventArgs> {
public:
    static constexpr guid iid = parse_guid("E3493D3C-FC8F-4D17-92F6-ED10574F35E2");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Navigation.NavigationFailedEventArgs";

    hresult Exception() const noexcept { return exception_; }
    hstring const& Message() const noexcept { return message_; }
    TypeName const& SourcePageType() const noexcept { return sourcePageType_; }
    bool Handled() const noexcept { return handled_; }
    void Handled(bool value) noexcept { handled_ = value; }

protected:
    NavigationFailedEventArgs(hresult exception, hstring message, TypeName sourcePageType)
        : exception_{exception}, message_{std::move(message)}, sourcePageType_{std::move(sourcePageType)} {}

private:
    hresult exception_;
    hstring message_;
    TypeName sourcePageType_;
    bool handled_ = false;
};

struct NavigationFailedEventHandler : delegate_interface<IInspectable*, NavigationFailedEventArgs*> {
    static constexpr guid iid = parse_guid("6B91DE0E-5965-41AE-A883-D72C84659A91");
};

// Shows one page at a time, created by type name on navigation.
class Frame : public runtime_class<Frame, ContentControl> {
public:
    static constexpr guid iid = parse_guid("5FD6E523-562A-482D-A8E7-98FD0A5D6753");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Frame";

    // Creates the page and shows it, answering true. When the page cannot be created, raises
    // NavigationFailed and answers false; an error a handler of that event raises leaves Navigate.
    bool Navigate(TypeName const& sourcePageType, IInspectable* parameter);

    event_token NavigationFailed(com_ptr<NavigationFailedEventHandler> const& handler) {
        return navigationFailed_.add(handler);
    }
    void NavigationFailed(event_token token) noexcept { navigationFailed_.remove(token); }
    std::size_t navigation_failed_handler_count() const noexcept { return navigationFailed_.size(); }

    // The parameter the current page was navigated to with.
    com_ptr<IInspectable> const& navigation_parameter() const noexcept { return parameter_; }

protected:
    Frame() = default;

private:
    event<NavigationFailedEventHandler> navigationFailed_;
    com_ptr<IInspectable> parameter_;
};

}  // namespace platform::xaml
