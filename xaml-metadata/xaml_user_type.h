/*
 * Declares the type object for types the table describes in full, with the interface that sets
 * some of its flags. The provider constructs it with a name and base type, then copies the
 * record's functions and flags in through the setters; until then it reports that it cannot be
 * constructed or hold items. Members and enumeration values are registered separately, and
 * GetMember and ParseEnumFlags read those maps. What the type can do follows from which function
 * pointers are set, not from separate flags.
 */
#pragma once

#include <map>
#include <string>

#include "xaml-metadata/type_table.h"

namespace XamlTypeInfo::InfoProvider {

class XamlTypeInfoProvider;

// Pairs setters with getters of the same name, some of which are declared in IXamlType.
// ConstantFlag has no setter.
struct IXamlUserTypeDetails : virtual IInspectable {
    static constexpr guid iid = parse_guid("E88DFE79-E199-4553-B491-F693984A07A7");
    virtual hstring ShortName() = 0;
    virtual bool ConstantFlag() = 0;
    virtual void IsArray(bool value) = 0;
    virtual void IsMarkupExtension(bool value) = 0;
    virtual bool AuxiliaryFlag() = 0;
    virtual void AuxiliaryFlag(bool value) = 0;
    virtual void IsBindable(bool value) = 0;

protected:
    ~IXamlUserTypeDetails() = default;
};

// A type the table describes in full. The provider sets its fields from the record right after
// constructing it; the type keeps the provider and its base type alive.
class XamlUserType : public runtime_class<XamlUserType, object_base, xaml::IXamlType, IXamlUserTypeDetails> {
public:
    // The name it reports is the interface's, not the class's.
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Markup.IXamlType";

    using activate_function = com_ptr<IInspectable> (*)();
    using add_to_vector_function = void (*)(IInspectable* instance, IInspectable* item);
    using add_to_map_function = void (*)(IInspectable* instance, IInspectable* key, IInspectable* item);
    using from_string_function = com_ptr<IInspectable> (*)(XamlUserType* type, hstring const& text);

    // Null for a type without a base.
    com_ptr<xaml::IXamlType> BaseType() override { return baseType; }
    com_ptr<xaml::IXamlMember> ContentProperty() override;
    hstring FullName() override { return fullName; }
    bool IsArray() override { return isArray; }
    // Tests the same pointer AddToVector calls, so it is false exactly when AddToVector would
    // throw for want of a function. IsConstructible and IsDictionary work the same way.
    bool IsCollection() override { return addToVector != nullptr; }
    bool IsConstructible() override { return activate != nullptr; }
    bool IsDictionary() override { return addToMap != nullptr; }
    bool IsMarkupExtension() override { return isMarkupExtension; }
    bool IsBindable() override { return isBindable; }
    com_ptr<xaml::IXamlType> ItemType() override;
    com_ptr<xaml::IXamlType> KeyType() override;
    // The stored number is cast without a range check, so Kind must be given a valid TypeKind
    // value.
    xaml::TypeName UnderlyingType() override { return {fullName, static_cast<xaml::TypeKind>(kind)}; }
    com_ptr<IInspectable> ActivateInstance() override;
    com_ptr<IInspectable> CreateFromString(hstring const& value) override;
    com_ptr<xaml::IXamlMember> GetMember(hstring const& name) override;
    void AddToVector(IInspectable* instance, IInspectable* value) override;
    void AddToMap(IInspectable* instance, IInspectable* key, IInspectable* value) override;
    // There is nothing to initialize, but the call must succeed, as the framework may make it on
    // any type.
    void RunInitializer() override {}

    hstring ShortName() override;
    bool ConstantFlag() override { return true; }
    void IsArray(bool value) override { isArray = value; }
    void IsMarkupExtension(bool value) override { isMarkupExtension = value; }
    // Stored and reported; no other method of this class reads it.
    bool AuxiliaryFlag() override { return auxiliaryFlag; }
    void AuxiliaryFlag(bool value) override { auxiliaryFlag = value; }
    void IsBindable(bool value) override { isBindable = value; }

    // What the provider sets directly.
    void Kind(std::int32_t value) noexcept { kind = value; }
    void Activate(activate_function value) noexcept { activate = value; }
    void AddToVectorFunction(add_to_vector_function value) noexcept { addToVector = value; }
    void AddToMapFunction(add_to_map_function value) noexcept { addToMap = value; }
    void FromString(from_string_function value) noexcept { fromString = value; }
    // Takes the long name, the form ResolveMemberByLongName expects, not the short name GetMember
    // takes.
    void ContentMemberName(hstring value) { contentMemberName = std::move(value); }
    // Takes a full type name, resolved on each ItemType call. CreateTypeObject does not set it or
    // KeyTypeName, so both stay empty unless another caller fills them.
    void ItemTypeName(hstring value) { itemTypeName = std::move(value); }
    void KeyTypeName(hstring value) { keyTypeName = std::move(value); }
    // Read with IsOwnType by the provider's FallbackApplies: a partial type that is not the
    // application's own makes it ask other providers for a constructible one.
    bool IsPartial() const noexcept { return isPartial; }
    void IsPartial(bool value) noexcept { isPartial = value; }
    bool IsOwnType() const noexcept { return isOwnType; }
    void IsOwnType(bool value) noexcept { isOwnType = value; }

    // A member of this type: its short name maps to "<full name>.<short name>".
    void RegisterMember(hstring const& shortName);
    void RegisterEnumValue(hstring const& name, com_ptr<IInspectable> const& value);
    // Enumeration text ("Red, Blue", "Red, 8", "-1") as the OR of its values' bits.
    std::uint32_t ParseEnumFlags(hstring const& text) const;

protected:
    XamlUserType(com_ptr<XamlTypeInfoProvider> provider, hstring fullName, com_ptr<xaml::IXamlType> baseType);
    // Defined in the .cpp file, which includes the provider's header; here the provider is just a
    // forward declaration.
    ~XamlUserType() override;

private:
    activate_function activate = nullptr;
    add_to_vector_function addToVector = nullptr;
    add_to_map_function addToMap = nullptr;
    std::int32_t kind = 0;
    from_string_function fromString = nullptr;
    com_ptr<XamlTypeInfoProvider> provider;
    // This strong reference keeps the base type alive as long as the derived type, so the
    // provider's weak cache entry for it stays usable.
    com_ptr<xaml::IXamlType> baseType;
    hstring contentMemberName;
    hstring itemTypeName;
    hstring keyTypeName;
    hstring fullName;
    // Maps short names to long names; the member objects themselves are cached by the provider.
    std::map<hstring, hstring> memberNames;
    // Keyed by std::u16string because the parser looks up what narrow returns.
    std::map<std::u16string, com_ptr<IInspectable>> enumValues;
    bool isArray = false;
    bool isMarkupExtension = false;
    bool auxiliaryFlag = false;
    bool isBindable = false;
    bool isPartial = false;
    bool isOwnType = false;
};

}  // namespace XamlTypeInfo::InfoProvider
