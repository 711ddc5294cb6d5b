/*
 * Cuts the short name out of a full type name, so that "Windows.UI.Xaml.Controls.Page" gives
 * ".Page" and "Page" stays "Page".
 */
#include "xaml-metadata/xaml_system_base_type.h"

namespace XamlTypeInfo::InfoProvider {

hstring ShortNameOf(hstring const& fullName) {
    std::u16string_view name = fullName.view();
    std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return fullName;
    return hstring{name.substr(dot)};
}

hstring XamlSystemBaseType::ShortName() { return ShortNameOf(fullName); }

}  // namespace XamlTypeInfo::InfoProvider
