/*
 * Declares the member object handed to the XAML framework and the interface through which its
 * flags are set. The constructor takes the provider, the member's name and the name of its type;
 * the flags, the target type's name and the two access functions follow through setters. Types are
 * kept as names, so the provider is asked for the object when TargetType or Type is called.
 */
#pragma once

#include "platform/xaml/metadata.h"

namespace XamlTypeInfo::InfoProvider {

using namespace platform::foundation;
namespace xaml = platform::xaml;

class XamlTypeInfoProvider;

// The writing side of the flags that IXamlMember reads; the setters share the getters' names and
// differ by their parameter.
struct IXamlMemberDetails : virtual IInspectable {
    static constexpr guid iid = parse_guid("D8856FE0-5FA7-47A4-B5AE-6DE828225CCC");
    virtual void IsAttachable(bool value) = 0;
    virtual void IsDependencyProperty(bool value) = 0;
    virtual void IsReadOnly(bool value) = 0;
    virtual void TargetTypeName(hstring value) = 0;

protected:
    ~IXamlMemberDetails() = default;
};

// A member of a described type. It keeps its provider alive and resolves the types it names anew on
// every question.
class XamlMember : public runtime_class<XamlMember, object_base, xaml::IXamlMember, IXamlMemberDetails> {
public:
    static constexpr std::u16string_view class_name = u"XamlTypeInfo.InfoProvider.XamlMember";

    using get_value_function = com_ptr<IInspectable> (*)(IInspectable* instance);
    using set_value_function = void (*)(IInspectable* instance, IInspectable* value);

    bool IsAttachable() override { return isAttachable; }
    bool IsDependencyProperty() override { return isDependencyProperty; }
    bool IsReadOnly() override { return isReadOnly; }
    hstring Name() override { return name; }
    com_ptr<xaml::IXamlType> TargetType() override;
    com_ptr<xaml::IXamlType> Type() override;
    // E_POINTER when the member has no function for it.
    com_ptr<IInspectable> GetValue(IInspectable* instance) override;
    void SetValue(IInspectable* instance, IInspectable* value) override;

    void IsAttachable(bool value) override { isAttachable = value; }
    void IsDependencyProperty(bool value) override { isDependencyProperty = value; }
    // Changes the reported flag alone: SetValue looks at its function pointer, not at this flag.
    void IsReadOnly(bool value) override { isReadOnly = value; }
    void TargetTypeName(hstring value) override { targetTypeName = std::move(value); }

    // Passing null makes GetValue throw again; the same holds for SetValueFunction and SetValue.
    void GetValueFunction(get_value_function value) noexcept { getValue = value; }
    void SetValueFunction(set_value_function value) noexcept { setValue = value; }

protected:
    XamlMember(com_ptr<XamlTypeInfoProvider> provider, hstring name, hstring typeName);
    // Defined in the .cpp file, where XamlTypeInfoProvider is a complete type and the reference to
    // it can be released.
    ~XamlMember() override;

private:
    get_value_function getValue = nullptr;
    set_value_function setValue = nullptr;
    bool isAttachable = false;
    bool isDependencyProperty = false;
    bool isReadOnly = false;
    hstring name;
    hstring targetTypeName;
    hstring typeName;
    com_ptr<XamlTypeInfoProvider> provider;
};

}  // namespace XamlTypeInfo::InfoProvider
