#pragma once

#include <map>
#include <optional>
#include <vector>

#include "xaml-metadata/type_table.h"

namespace XamlTypeInfo::InfoProvider {

// The provider's own interface adds nothing to IInspectable.
struct IXamlTypeInfoProvider : virtual IInspectable {
    static constexpr guid iid = parse_guid("CDD96A86-7C20-4500-8D35-7BAB8C7309D8");

protected:
    ~IXamlTypeInfoProvider() = default;
};

// Answers type and member questions from a type table. Type objects are built at most once while
// they live: the cache holds them weakly. When the table has no answer, or only a partial one, the
// other metadata providers are asked.
class XamlTypeInfoProvider : public runtime_class<XamlTypeInfoProvider, object_base, IXamlTypeInfoProvider> {
public:
    static constexpr std::u16string_view class_name = u"XamlTypeInfo.InfoProvider.XamlTypeInfoProvider";

    com_ptr<xaml::IXamlType> ResolveTypeByName(hstring const& name);
    com_ptr<xaml::IXamlType> ResolveTypeByTypeName(xaml::TypeName const& typeName);
    com_ptr<xaml::IXamlMember> ResolveMemberByLongName(hstring const& longName);

    // The other providers: created empty on the first read. Nothing in the application adds to it.
    std::vector<com_ptr<xaml::IXamlMetadataProvider>>& OtherProviders();
    bool has_other_providers() const noexcept { return otherProviders.has_value(); }

    std::size_t type_cache_size() const noexcept { return typeCache.size(); }
    std::size_t member_cache_size() const noexcept { return memberCache.size(); }

protected:
    // Answers from the application's table.
    XamlTypeInfoProvider();
    // Answers from another table; for tests that describe types of their own.
    explicit XamlTypeInfoProvider(type_table_view table);

private:
    com_ptr<xaml::IXamlType> CreateTypeObject(hstring const& name);
    com_ptr<xaml::IXamlMember> CreateMemberObject(hstring const& longName);
    com_ptr<xaml::IXamlType> AskOtherProvidersByName(hstring const& name);
    com_ptr<xaml::IXamlType> AskOtherProvidersByTypeName(xaml::TypeName const& typeName);
    template <typename Question>
    com_ptr<xaml::IXamlType> AskOtherProviders(Question const& question);
    static bool FallbackApplies(com_ptr<xaml::IXamlType> const& type);

    std::map<hstring, weak_ref<xaml::IXamlType>> typeCache;
    std::map<hstring, com_ptr<xaml::IXamlMember>> memberCache;
    std::optional<std::vector<com_ptr<xaml::IXamlMetadataProvider>>> otherProviders;
    type_table_view table;
};

}  // namespace XamlTypeInfo::InfoProvider
