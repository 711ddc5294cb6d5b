#pragma once

#include <vector>

#include "platform/xaml/page.h"

// The questions the XAML framework asks an application about the types its markup names. The
// framework (the frame when it navigates, the markup loader) asks; the application answers.
namespace platform::xaml {

struct IXamlType;

struct XmlnsDefinition {
    hstring XmlNamespace;
    hstring Namespace;
};

// A member (property) of a type.
struct IXamlMember : virtual IInspectable {
    static constexpr guid iid = parse_guid("35CD32C5-C547-44DF-BB6B-C26510B71928");

    virtual bool IsAttachable() = 0;
    virtual bool IsDependencyProperty() = 0;
    virtual bool IsReadOnly() = 0;
    virtual hstring Name() = 0;
    virtual com_ptr<IXamlType> TargetType() = 0;
    virtual com_ptr<IXamlType> Type() = 0;
    virtual com_ptr<IInspectable> GetValue(IInspectable* instance) = 0;
    virtual void SetValue(IInspectable* instance, IInspectable* value) = 0;

protected:
    ~IXamlMember() = default;
};

// A type as the framework sees it; operations a type object does not support raise E_NOTIMPL.
struct IXamlType : virtual IInspectable {
    static constexpr guid iid = parse_guid("E251DC0C-E690-4CE6-BB21-B9F0CC2FBF9E");

    virtual com_ptr<IXamlType> BaseType() = 0;
    virtual com_ptr<IXamlMember> ContentProperty() = 0;
    virtual hstring FullName() = 0;
    virtual bool IsArray() = 0;
    virtual bool IsCollection() = 0;
    virtual bool IsConstructible() = 0;
    virtual bool IsDictionary() = 0;
    virtual bool IsMarkupExtension() = 0;
    virtual bool IsBindable() = 0;
    virtual com_ptr<IXamlType> ItemType() = 0;
    virtual com_ptr<IXamlType> KeyType() = 0;
    virtual TypeName UnderlyingType() = 0;
    virtual com_ptr<IInspectable> ActivateInstance() = 0;
    virtual com_ptr<IInspectable> CreateFromString(hstring const& value) = 0;
    virtual com_ptr<IXamlMember> GetMember(hstring const& name) = 0;
    virtual void AddToVector(IInspectable* instance, IInspectable* value) = 0;
    virtual void AddToMap(IInspectable* instance, IInspectable* key, IInspectable* value) = 0;
    virtual void RunInitializer() = 0;

protected:
    ~IXamlType() = default;
};

// Answers type questions; null when it knows no type of that name.
struct IXamlMetadataProvider : virtual IInspectable {
    static constexpr guid iid = parse_guid("351CCD14-DE69-45DD-A965-F31F783C72E4");

    virtual com_ptr<IXamlType> GetXamlType(TypeName const& type) = 0;
    virtual com_ptr<IXamlType> GetXamlType(hstring const& fullName) = 0;
    virtual std::vector<XmlnsDefinition> GetXmlnsDefinitions() = 0;

protected:
    ~IXamlMetadataProvider() = default;
};

}  // namespace platform::xaml
