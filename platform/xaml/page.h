#pragma once

#include "platform/xaml/controls.h"

namespace platform::xaml {

enum class TypeKind : std::int32_t { Primitive = 0, Metadata = 1, Custom = 2 };

// A type as the XAML framework names it: full, dot-separated name and kind.
struct TypeName {
    hstring Name;
    TypeKind Kind = TypeKind::Primitive;
    friend bool operator==(TypeName const&, TypeName const&) = default;
};

class NavigationEventArgs : public runtime_class<NavigationEventArgs> {
public:
    static constexpr guid iid = parse_guid("E72A61DA-A903-4120-A3D3-170104A10C8A");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Navigation.NavigationEventArgs";

    com_ptr<IInspectable> const& Parameter() const noexcept { return parameter_; }
    TypeName const& SourcePageType() const noexcept { return sourcePageType_; }

protected:
    NavigationEventArgs(com_ptr<IInspectable> parameter, TypeName sourcePageType)
        : parameter_{std::move(parameter)}, sourcePageType_{std::move(sourcePageType)} {}

private:
    com_ptr<IInspectable> parameter_;
    TypeName sourcePageType_;
};

class Page : public runtime_class<Page, UserControl> {
public:
    static constexpr guid iid = parse_guid("81F594C8-64CA-4551-B32F-6CC496F53754");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Page";

    // The frame navigated to this page. A page class may override it; the base does nothing.
    virtual void OnNavigatedTo(NavigationEventArgs* e);

protected:
    Page() = default;
};

}  // namespace platform::xaml
