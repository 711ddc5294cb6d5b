/*
 * Lets a member answer for its types through its provider and for its values through two plain
 * functions set after construction; while a function is unset, the matching read or write throws.
 */
#include "xaml-metadata/xaml_member.h"

#include "xaml-metadata/xaml_type_info_provider.h"

namespace XamlTypeInfo::InfoProvider {

XamlMember::XamlMember(com_ptr<XamlTypeInfoProvider> provider, hstring name, hstring typeName)
    : name{std::move(name)}, typeName{std::move(typeName)}, provider{std::move(provider)} {}

XamlMember::~XamlMember() = default;

// Null until TargetTypeName has been set, since the provider answers an empty name with null.
com_ptr<xaml::IXamlType> XamlMember::TargetType() { return provider->ResolveTypeByName(targetTypeName); }

com_ptr<xaml::IXamlType> XamlMember::Type() { return provider->ResolveTypeByName(typeName); }

com_ptr<IInspectable> XamlMember::GetValue(IInspectable* instance) {
    if (!getValue) throw hresult_null_pointer{u"The member cannot be read."};
    return getValue(instance);
}

void XamlMember::SetValue(IInspectable* instance, IInspectable* value) {
    if (!setValue) throw hresult_null_pointer{u"The member cannot be written."};
    setValue(instance, value);
}

}  // namespace XamlTypeInfo::InfoProvider
