#pragma once

#include "platform/xaml/metadata.h"

namespace XamlTypeInfo::InfoProvider {

using namespace platform::foundation;
namespace xaml = platform::xaml;

// Of these three questions XamlSystemBaseType answers ShortName and throws for both flags.
struct IXamlSystemBaseTypeDetails : virtual IInspectable {
    static constexpr guid iid = parse_guid("506BD7F1-8506-4DEE-94F5-A020B30AF18D");
    virtual hstring ShortName() = 0;
    virtual bool ConstantFlag() = 0;
    virtual bool AuxiliaryFlag() = 0;

protected:
    ~IXamlSystemBaseTypeDetails() = default;
};

// A platform type the table only names: it knows its name and nothing else.
class XamlSystemBaseType : public runtime_class<XamlSystemBaseType, object_base, xaml::IXamlType, IXamlSystemBaseTypeDetails> {
public:
    static constexpr std::u16string_view class_name = u"XamlTypeInfo.InfoProvider.XamlSystemBaseType";

    com_ptr<xaml::IXamlType> BaseType() override { not_implemented(); }
    com_ptr<xaml::IXamlMember> ContentProperty() override { not_implemented(); }
    hstring FullName() override { return fullName; }
    bool IsArray() override { not_implemented(); }
    bool IsCollection() override { not_implemented(); }
    // Throws rather than returning false, so code holding an IXamlType of this class cannot use
    // this call to probe it. The provider's FallbackApplies tests the class with dynamic_cast
    // instead and never gets here.
    bool IsConstructible() override { not_implemented(); }
    bool IsDictionary() override { not_implemented(); }
    bool IsMarkupExtension() override { not_implemented(); }
    bool IsBindable() override { not_implemented(); }
    com_ptr<xaml::IXamlType> ItemType() override { not_implemented(); }
    com_ptr<xaml::IXamlType> KeyType() override { not_implemented(); }
    // Primitive, whatever the table's row says.
    xaml::TypeName UnderlyingType() override { return {fullName, xaml::TypeKind::Primitive}; }
    com_ptr<IInspectable> ActivateInstance() override { not_implemented(); }
    com_ptr<IInspectable> CreateFromString(hstring const&) override { not_implemented(); }
    com_ptr<xaml::IXamlMember> GetMember(hstring const&) override { not_implemented(); }
    void AddToVector(IInspectable*, IInspectable*) override { not_implemented(); }
    void AddToMap(IInspectable*, IInspectable*, IInspectable*) override { not_implemented(); }
    // Throws too, whereas XamlUserType accepts the same call and does nothing.
    void RunInitializer() override { not_implemented(); }

    hstring ShortName() override;
    bool ConstantFlag() override { not_implemented(); }
    bool AuxiliaryFlag() override { not_implemented(); }

protected:
    explicit XamlSystemBaseType(hstring fullName) : fullName{std::move(fullName)} {}

private:
    // Being [[noreturn]], it lets the methods above that have a result type end without a return
    // statement.
    [[noreturn]] static void not_implemented() { throw hresult_not_implemented{}; }

    hstring fullName;
};

// The text from the last "." of a full name to its end, the dot included; the whole name when it has
// no dot.
hstring ShortNameOf(hstring const& fullName);

}  // namespace XamlTypeInfo::InfoProvider
