/*
 * Turns type names into type objects, using the type table first and other metadata providers when
 * the table has no answer or a partial one. ResolveTypeByName looks in the cache, then builds from
 * the record, then falls back, and caches what it settled on. Building a described type resolves
 * its base type through the same path, so the two methods call each other until a type without a
 * base is reached. ResolveTypeByTypeName adds a second fallback that passes on the whole TypeName.
 */
#include "xaml-metadata/xaml_type_info_provider.h"

#include "xaml-metadata/xaml_system_base_type.h"
#include "xaml-metadata/xaml_user_type.h"

namespace XamlTypeInfo::InfoProvider {

XamlTypeInfoProvider::XamlTypeInfoProvider() : table{ApplicationTypeTable()} {}

// The view holds spans, so the rows and the index behind it must outlive the provider.
XamlTypeInfoProvider::XamlTypeInfoProvider(type_table_view table) : table{table} {}

// Reading creates the list, so any fallback search also makes has_other_providers return true,
// even if the list stays empty.
std::vector<com_ptr<xaml::IXamlMetadataProvider>>& XamlTypeInfoProvider::OtherProviders() {
    if (!otherProviders) otherProviders.emplace();
    return *otherProviders;
}

bool XamlTypeInfoProvider::FallbackApplies(com_ptr<xaml::IXamlType> const& type) {
    if (!type) return true;
    // Only a described type can be partial; a platform type never makes the provider ask.
    auto* userType = dynamic_cast<XamlUserType*>(type.get());
    return userType && userType->IsPartial() && !userType->IsOwnType();
}

com_ptr<xaml::IXamlType> XamlTypeInfoProvider::ResolveTypeByName(hstring const& name) {
    // This is how absent relations come out as null: a record without a base, or a type without an
    // item type, asks with an empty name.
    if (name.empty()) return nullptr;
    if (auto cached = typeCache.find(name); cached != typeCache.end()) {
        if (auto alive = cached->second.get()) return alive;
        // A dead entry stays until it is overwritten below.
    }
    com_ptr<xaml::IXamlType> type = CreateTypeObject(name);
    if (FallbackApplies(type)) {
        if (auto other = AskOtherProvidersByName(name)) {
            // A type from the table is replaced by a constructible one alone; with nothing from
            // the table, whatever was found is taken.
            if (other->IsConstructible() || !type) type = other;
        }
    }
    // The key is the name the type reports, which for another provider's type need not be the name
    // asked for. Assigning matters: a plain insert would leave a dead entry in place, and the type
    // would be rebuilt on each call.
    if (type) typeCache.insert_or_assign(type->FullName(), weak_ref<xaml::IXamlType>{type});
    return type;
}

com_ptr<xaml::IXamlType> XamlTypeInfoProvider::ResolveTypeByTypeName(xaml::TypeName const& typeName) {
    com_ptr<xaml::IXamlType> type = ResolveTypeByName(typeName.Name);
    if (FallbackApplies(type)) {
        if (auto other = AskOtherProvidersByTypeName(typeName)) {
            if (other->IsConstructible() || !type) type = other;  // not cached
        }
    }
    return type;
}

com_ptr<xaml::IXamlMember> XamlTypeInfoProvider::ResolveMemberByLongName(hstring const& longName) {
    if (longName.empty()) return nullptr;
    if (auto cached = memberCache.find(longName); cached != memberCache.end()) return cached->second;
    com_ptr<xaml::IXamlMember> member = CreateMemberObject(longName);
    // Members are held strongly, unlike types. A null answer is not stored, so the next call tries
    // again.
    if (member) memberCache.emplace(longName, member);
    return member;
}

com_ptr<xaml::IXamlType> XamlTypeInfoProvider::CreateTypeObject(hstring const& name) {
    TypeRecord const* record = FindTypeRecord(table, name);
    if (!record) return nullptr;
    // Decided before the base index is read, so a platform type never gets a base type.
    if (record->isPlatformType) return make<XamlSystemBaseType>(name);

    hstring baseName = record->baseIndex >= 0 ? hstring{table.row(static_cast<std::size_t>(record->baseIndex)).name}
                                              : hstring{};
    com_ptr<xaml::IXamlType> base = ResolveTypeByName(baseName);  // built and cached before the derived type
    auto type = make<XamlUserType>(com_ptr<XamlTypeInfoProvider>{this}, hstring{record->name}, base);
    type->Kind(record->kind);
    // These pointers also decide what the type reports: a null activate makes IsConstructible
    // false, and a null addToVector makes IsCollection false.
    type->Activate(record->activate);
    type->AddToVectorFunction(record->addToVector);
    type->AddToMapFunction(record->addToMap);
    type->FromString(record->fromString);
    type->ContentMemberName(hstring{record->contentMemberName});
    type->IsOwnType(record->isOwnType);
    type->IsPartial(record->isPartial);
    type->IsBindable(record->isBindable);
    return type;
}

com_ptr<xaml::IXamlMember> XamlTypeInfoProvider::CreateMemberObject(hstring const&) {
    return nullptr;  // no record of the table declares members
}

// The argument's type selects the GetXamlType overload, by name or by TypeName. The first
// constructible answer ends the search; if two providers give A and then B, neither constructible,
// the result is B.
template <typename Question>
com_ptr<xaml::IXamlType> XamlTypeInfoProvider::AskOtherProviders(Question const& question) {
    com_ptr<xaml::IXamlType> found;
    // The list is read anew before every step: a provider may change it while it answers.
    for (std::size_t i = 0; i < OtherProviders().size(); ++i) {
        // Copied out of the list, so the provider stays referenced even if its answer changes the
        // list.
        com_ptr<xaml::IXamlMetadataProvider> provider = OtherProviders()[i];
        com_ptr<xaml::IXamlType> type = provider->GetXamlType(question);
        if (!type) continue;
        if (type->IsConstructible()) return type;
        found = type;  // a later answer that cannot be constructed replaces an earlier one
    }
    return found;
}

com_ptr<xaml::IXamlType> XamlTypeInfoProvider::AskOtherProvidersByName(hstring const& name) {
    return AskOtherProviders(name);
}

com_ptr<xaml::IXamlType> XamlTypeInfoProvider::AskOtherProvidersByTypeName(xaml::TypeName const& typeName) {
    return AskOtherProviders(typeName);
}

}  // namespace XamlTypeInfo::InfoProvider
