/*
 * Supplies fakes that let tests steer and watch how a provider questions other components. A test
 * puts FakeType objects into the answers map of a FakeProvider, and the code under test then asks
 * that provider by full name or by TypeName. Both forms record the question first and then go
 * through one private method, which runs the hook, fails on demand or looks the name up. The
 * public fields are the test's controls and records and can be changed between questions.
 */
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/xaml/metadata.h"

// Stand-ins for the metadata of other components: a type that knows only its name and whether it can
// be constructed, and a provider that answers from a map and records the questions.
namespace fakes {

using namespace platform::foundation;
namespace xaml = platform::xaml;

class FakeType : public runtime_class<FakeType, object_base, xaml::IXamlType> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.Type";

    int isConstructibleQuestions = 0;
    bool failIsConstructible = false;

    com_ptr<xaml::IXamlType> BaseType() override { return nullptr; }
    com_ptr<xaml::IXamlMember> ContentProperty() override { return nullptr; }
    hstring FullName() override { return fullName_; }
    bool IsArray() override { return false; }
    bool IsCollection() override { return false; }
    // Counts the question before it may throw, so failed ones show in the count as well.
    bool IsConstructible() override {
        ++isConstructibleQuestions;
        if (failIsConstructible) throw hresult_error{E_ACCESSDENIED, u"cannot tell"};
        return constructible_;
    }
    bool IsDictionary() override { return false; }
    bool IsMarkupExtension() override { return false; }
    bool IsBindable() override { return false; }
    com_ptr<xaml::IXamlType> ItemType() override { return nullptr; }
    com_ptr<xaml::IXamlType> KeyType() override { return nullptr; }
    xaml::TypeName UnderlyingType() override { return {fullName_, xaml::TypeKind::Custom}; }
    com_ptr<IInspectable> ActivateInstance() override { throw hresult_not_implemented{}; }
    com_ptr<IInspectable> CreateFromString(hstring const&) override { throw hresult_not_implemented{}; }
    com_ptr<xaml::IXamlMember> GetMember(hstring const&) override { return nullptr; }
    void AddToVector(IInspectable*, IInspectable*) override {}
    void AddToMap(IInspectable*, IInspectable*, IInspectable*) override {}
    void RunInitializer() override {}

protected:
    FakeType(hstring fullName, bool constructible) : fullName_{std::move(fullName)}, constructible_{constructible} {}

private:
    hstring fullName_;
    bool constructible_;
};

class FakeProvider : public runtime_class<FakeProvider, object_base, xaml::IXamlMetadataProvider> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.Provider";

    std::map<hstring, com_ptr<xaml::IXamlType>> answers;
    std::vector<hstring> byName;                // questions in the full-name form
    std::vector<xaml::TypeName> byTypeName;     // questions in the TypeName form
    std::function<void()> whileAnswering;       // runs inside every question
    bool fail = false;

    // The lookup uses the name alone; the kind is kept only in the record, where a test can check
    // it.
    com_ptr<xaml::IXamlType> GetXamlType(xaml::TypeName const& type) override {
        byTypeName.push_back(type);
        return answer(type.Name);
    }
    com_ptr<xaml::IXamlType> GetXamlType(hstring const& fullName) override {
        byName.push_back(fullName);
        return answer(fullName);
    }
    std::vector<xaml::XmlnsDefinition> GetXmlnsDefinitions() override { return {}; }

    // Questions that ended in a throw count too, since both forms record before answering.
    std::size_t questions() const { return byName.size() + byTypeName.size(); }

protected:
    FakeProvider() = default;

private:
    // The hook runs first, so what it changes, in the answers or in fail, already applies to the
    // question in hand. An unknown name gives null, meaning the type is not known here; fail
    // throws instead.
    com_ptr<xaml::IXamlType> answer(hstring const& name) {
        if (whileAnswering) whileAnswering();
        if (fail) throw hresult_error{E_UNEXPECTED, u"the other provider broke"};
        auto found = answers.find(name);
        return found == answers.end() ? nullptr : found->second;
    }
};

}  // namespace fakes
