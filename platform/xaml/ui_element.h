#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/xaml/routed_events.h"

namespace platform::xaml {

// The base of everything in the element tree. Presenters (the desktop's widgets) observe property
// changes to keep themselves in step; nothing else does.
class DependencyObject : public runtime_class<DependencyObject> {
public:
    static constexpr guid iid = parse_guid("AF5BBBB3-4812-47AE-AE2C-E666E63B1CA1");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.DependencyObject";

    using property_observer = std::function<void(std::u16string_view property)>;
    // Must be called on the UI thread, like every member of the element tree.
    void observe_properties(property_observer observer) { observers_.push_back(std::move(observer)); }

protected:
    DependencyObject() = default;
    void property_changed(std::u16string_view property) {
        auto observers = observers_;  // an observer may add another while it is told
        for (auto const& observer : observers) observer(property);
    }

private:
    std::vector<property_observer> observers_;
};

class UIElement : public runtime_class<UIElement, DependencyObject> {
public:
    static constexpr guid iid = parse_guid("A7D0DC4F-B0FE-4038-8C1B-9829FE44B2A3");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.UIElement";

    event_token KeyUp(com_ptr<KeyEventHandler> const& handler) { return keyUp_.add(handler); }
    void KeyUp(event_token token) noexcept { keyUp_.remove(token); }

    bool IsVisible() const noexcept { return visible_; }
    void IsVisible(bool value) {
        if (visible_ == value) return;
        visible_ = value;
        property_changed(u"Visibility");
    }

    // A key released while this element has the focus: raises KeyUp and answers whether a handler
    // marked the event handled. The headless side and the desktop's key controller call it.
    bool raise_key_up(VirtualKey key);
    std::size_t key_up_handler_count() const noexcept { return keyUp_.size(); }

protected:
    UIElement() = default;

private:
    event<KeyEventHandler> keyUp_;
    bool visible_ = true;
};

struct Thickness {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(Thickness const&, Thickness const&) = default;
};

enum class HorizontalAlignment : std::int32_t { Left = 0, Center = 1, Right = 2, Stretch = 3 };
enum class VerticalAlignment : std::int32_t { Top = 0, Center = 1, Bottom = 2, Stretch = 3 };

class FrameworkElement : public runtime_class<FrameworkElement, UIElement> {
public:
    static constexpr guid iid = parse_guid("CCF9D823-ACE3-400D-83D6-FF6DD82E2136");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.FrameworkElement";

    hstring const& Name() const noexcept { return name_; }
    void Name(hstring value) { name_ = std::move(value); }
    Thickness const& Margin() const noexcept { return margin_; }
    void Margin(Thickness value) { set(margin_, value, u"Margin"); }
    double Width() const noexcept { return width_; }  // 0: as wide as the layout makes it
    void Width(double value) { set(width_, value, u"Width"); }
    double Height() const noexcept { return height_; }
    void Height(double value) { set(height_, value, u"Height"); }
    xaml::HorizontalAlignment HorizontalAlignment() const noexcept { return horizontal_; }
    void HorizontalAlignment(xaml::HorizontalAlignment value) { set(horizontal_, value, u"HorizontalAlignment"); }
    xaml::VerticalAlignment VerticalAlignment() const noexcept { return vertical_; }
    void VerticalAlignment(xaml::VerticalAlignment value) { set(vertical_, value, u"VerticalAlignment"); }

protected:
    FrameworkElement() = default;

    template <typename T>
    void set(T& field, T const& value, std::u16string_view property) {
        if (field == value) return;
        field = value;
        property_changed(property);
    }

private:
    hstring name_;
    Thickness margin_;
    double width_ = 0;
    double height_ = 0;
    xaml::HorizontalAlignment horizontal_ = xaml::HorizontalAlignment::Stretch;
    xaml::VerticalAlignment vertical_ = xaml::VerticalAlignment::Stretch;
};

}  // namespace platform::xaml
