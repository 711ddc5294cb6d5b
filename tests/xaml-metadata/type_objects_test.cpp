/*
 * Checks the type and member objects behind XamlTypeInfoProvider, and the parser that turns enum
 * text into flag bits. Types come either from ResolveTypeByName, which answers for names the
 * provider knows, or from make<XamlUserType>, which gives a bare type that the test fills with
 * functions, members and enum values itself. Where only the error code matters, a call goes
 * through codeOf; where the exception's kind or message matters, the test catches it directly. The
 * parser is checked three ways: with fixed cases, against a regular-expression model on random
 * text, and on very long text.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <variant>

#include "page/main_page.h"
#include "platform/foundation/process.h"
#include "xaml-metadata/xaml_member.h"
#include "xaml-metadata/xaml_system_base_type.h"
#include "xaml-metadata/xaml_type_info_provider.h"
#include "xaml-metadata/xaml_user_type.h"

namespace {

using namespace XamlTypeInfo::InfoProvider;

// EXPECT is used because ASSERT compiles only in functions returning void. After a failure the
// caller still compares whatever name holds, so one broken object can report two failures.
hstring runtimeClassName(IInspectable* object) {
    hstring name;
    EXPECT_EQ(object->GetRuntimeClassName(&name), S_OK);
    return name;
}

// Only hresult_error is turned into a code; another exception leaves this function and fails the
// test by itself. S_OK stands for a call that returned normally, so comparing the result with an
// error code also fails when nothing was thrown.
template <typename Call>
hresult codeOf(Call call) {
    try {
        call();
        return S_OK;
    } catch (hresult_error const& error) {
        return error.code();
    }
}

class TypeObjects : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the provider below already exists when the package
    // folder is set. A provider that read the folder while being constructed would do so too early
    // for this test.
    void SetUp() override { package_folder::set(TEST_PACKAGE_DIR); }
    com_ptr<XamlTypeInfoProvider> provider = make<XamlTypeInfoProvider>();
};

TEST_F(TypeObjects, ThePageTypeAnswersFromItsRecord) {
    auto page = provider->ResolveTypeByName(hstring{u"Tavolinquester.MainPage"});
    ASSERT_TRUE(page);
    // The page's type object reports an interface name, while its base type below reports a class
    // name. The two kinds of type object differ here, and both strings are pinned exactly.
    EXPECT_EQ(runtimeClassName(page.get()), u"Windows.UI.Xaml.Markup.IXamlType");
    EXPECT_EQ(page->FullName(), u"Tavolinquester.MainPage");
    auto base = page->BaseType();
    ASSERT_TRUE(base);
    EXPECT_EQ(runtimeClassName(base.get()), u"XamlTypeInfo.InfoProvider.XamlSystemBaseType");
    EXPECT_EQ(base->FullName(), u"Windows.UI.Xaml.Controls.Page");
    EXPECT_TRUE(page->IsConstructible());
    EXPECT_FALSE(page->IsCollection() || page->IsDictionary() || page->IsArray() || page->IsMarkupExtension() ||
                 page->IsBindable());
    EXPECT_FALSE(page->ContentProperty());
    EXPECT_FALSE(page->ItemType());
    EXPECT_FALSE(page->KeyType());
    // A member that is not known is answered with null, not with an error, so callers have to test
    // the result before using it.
    EXPECT_FALSE(page->GetMember(hstring{u"Content"}));
    EXPECT_EQ(page->UnderlyingType(), (xaml::TypeName{hstring{u"Tavolinquester.MainPage"}, xaml::TypeKind::Custom}));
    // No expectation follows because returning is the whole check: an exception would fail the
    // test.
    page->RunInitializer();

    auto details = page.as<IXamlUserTypeDetails>();
    EXPECT_EQ(details->ShortName(), u".MainPage");
    EXPECT_TRUE(details->ConstantFlag());
}

TEST_F(TypeObjects, ThePageTypeActivatesANewPageEveryTime) {
    auto page = provider->ResolveTypeByName(hstring{u"Tavolinquester.MainPage"});
    auto first = page->ActivateInstance();
    auto second = page->ActivateInstance();
    ASSERT_TRUE(first.try_as<Tavolinquester::MainPage>());
    ASSERT_TRUE(second.try_as<Tavolinquester::MainPage>());
    // Both pages are still held when they are compared. If the first had been released, the second
    // could have been given the same address and looked like the same object.
    EXPECT_FALSE(same_object(first.get(), second.get()));
}

TEST_F(TypeObjects, APlatformTypeKnowsOnlyItsName) {
    auto base = provider->ResolveTypeByName(hstring{u"Windows.UI.Xaml.Controls.Page"});
    ASSERT_TRUE(base);
    EXPECT_EQ(base->FullName(), u"Windows.UI.Xaml.Controls.Page");
    // Primitive, although the table's row says Metadata.
    EXPECT_EQ(base->UnderlyingType(),
              (xaml::TypeName{hstring{u"Windows.UI.Xaml.Controls.Page"}, xaml::TypeKind::Primitive}));
    auto details = base.as<IXamlSystemBaseTypeDetails>();
    EXPECT_EQ(details->ShortName(), u".Page");

    // The calls capture base and details by reference, which is sound because the loop runs them
    // while both are in scope. Null and dummy arguments are enough: E_NOTIMPL is expected whatever
    // is passed, so an implementation that looked at its arguments first could show up here with
    // another code.
    std::vector<std::pair<char const*, std::function<void()>>> unsupported = {
        {"BaseType", [&] { base->BaseType(); }},
        {"ContentProperty", [&] { base->ContentProperty(); }},
        {"IsArray", [&] { base->IsArray(); }},
        {"IsCollection", [&] { base->IsCollection(); }},
        {"IsConstructible", [&] { base->IsConstructible(); }},
        {"IsDictionary", [&] { base->IsDictionary(); }},
        {"IsMarkupExtension", [&] { base->IsMarkupExtension(); }},
        {"IsBindable", [&] { base->IsBindable(); }},
        {"ItemType", [&] { base->ItemType(); }},
        {"KeyType", [&] { base->KeyType(); }},
        {"ActivateInstance", [&] { base->ActivateInstance(); }},
        {"CreateFromString", [&] { base->CreateFromString(hstring{u"x"}); }},
        {"GetMember", [&] { base->GetMember(hstring{u"x"}); }},
        {"AddToVector", [&] { base->AddToVector(nullptr, nullptr); }},
        {"AddToMap", [&] { base->AddToMap(nullptr, nullptr, nullptr); }},
        {"RunInitializer", [&] { base->RunInitializer(); }},
        {"ConstantFlag", [&] { details->ConstantFlag(); }},
        {"AuxiliaryFlag", [&] { details->AuxiliaryFlag(); }},
    };
    for (auto const& [name, call] : unsupported) EXPECT_EQ(codeOf(call), E_NOTIMPL) << name;
}

// The short name starts at the last dot and includes it: in "Windows.UI.Xaml.Controls.Page" three
// earlier dots are passed over and ".Page" is left. A name ending in its only dot gives just ".",
// and a name with no dot comes back whole, as does the empty one.
TEST(ShortName, KeepsTheDotAndAnswersANameWithoutOneWhole) {
    struct Case {
        std::u16string_view fullName, shortName;
    };
    for (auto const& [fullName, shortName] : std::vector<Case>{{u"Windows.UI.Xaml.Controls.Page", u".Page"},
                                                              {u"Tavolinquester.MainPage", u".MainPage"},
                                                              {u"NoDot", u"NoDot"},
                                                              {u"Trailing.", u"."},
                                                              {u".Leading", u".Leading"},
                                                              {u"", u""}}) {
        EXPECT_EQ(ShortNameOf(hstring{fullName}), shortName);
        // The type object has to shorten names by the same rule as the free function, so each case
        // goes through both.
        EXPECT_EQ(make<XamlSystemBaseType>(hstring{fullName})->ShortName(), shortName);
    }
}

TEST_F(TypeObjects, UnsetFunctionsAreNullReferenceErrors) {
    auto type = make<XamlUserType>(provider, hstring{u"Test.Bare"}, nullptr);
    // Without an activation function the type says it is not constructible instead of failing, so
    // a caller can ask first. Calling ActivateInstance regardless is what gives E_POINTER.
    EXPECT_FALSE(type->IsConstructible());
    EXPECT_EQ(codeOf([&] { type->ActivateInstance(); }), E_POINTER);
    EXPECT_EQ(codeOf([&] { type->CreateFromString(hstring{u"x"}); }), E_POINTER);
    EXPECT_EQ(codeOf([&] { type->AddToVector(nullptr, nullptr); }), E_POINTER);
    EXPECT_EQ(codeOf([&] { type->AddToMap(nullptr, nullptr, nullptr); }), E_POINTER);

    auto member = make<XamlMember>(provider, hstring{u"Volume"}, hstring{u"Double"});
    EXPECT_EQ(runtimeClassName(member.get()), u"XamlTypeInfo.InfoProvider.XamlMember");
    EXPECT_EQ(codeOf([&] { member->GetValue(nullptr); }), E_POINTER);
    EXPECT_EQ(codeOf([&] { member->SetValue(nullptr, nullptr); }), E_POINTER);
}

TEST_F(TypeObjects, FunctionErrorsPassThroughUnchanged) {
    auto type = make<XamlUserType>(provider, hstring{u"Test.Failing"}, nullptr);
    // The lambda needs its explicit return type: a body that only throws would otherwise be
    // deduced as returning void.
    type->Activate([]() -> com_ptr<IInspectable> { throw hresult_error{E_ACCESSDENIED, u"no instances today"}; });
    // codeOf would lose the message, and the message is half of what is checked. A wrapper that
    // rethrew only the code would still give E_ACCESSDENIED but drop the text.
    try {
        type->ActivateInstance();
        FAIL();
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ACCESSDENIED);
        EXPECT_EQ(error.message(), u"no instances today");
    }
}

TEST_F(TypeObjects, MembersResolveTheirTypesThroughTheProviderOnEveryQuestion) {
    // The member is given type names, not type objects, so Type and TargetType have to go through
    // the provider. Both names are therefore ones that the provider can resolve.
    auto member = make<XamlMember>(provider, hstring{u"Child"}, hstring{u"Windows.UI.Xaml.Controls.UserControl"});
    member.as<IXamlMemberDetails>()->TargetTypeName(hstring{u"Tavolinquester.MainPage"});
    EXPECT_EQ(member->Name(), u"Child");
    auto type = member->Type();
    ASSERT_TRUE(type);
    EXPECT_EQ(type->FullName(), u"Windows.UI.Xaml.Controls.UserControl");
    EXPECT_TRUE(same_object(member->Type().get(), type.get())) << "the provider's cache answers again";
    EXPECT_EQ(member->TargetType()->FullName(), u"Tavolinquester.MainPage");
    EXPECT_FALSE(member->IsAttachable() || member->IsDependencyProperty() || member->IsReadOnly());
    member->IsReadOnly(true);
    EXPECT_TRUE(member->IsReadOnly());
}

TEST_F(TypeObjects, RegisteredMembersMapShortNamesToLongNames) {
    auto type = make<XamlUserType>(provider, hstring{u"Tavolinquester.MainPage"}, nullptr);
    type->RegisterMember(hstring{u"Volume"});
    // The long name "Tavolinquester.MainPage.Volume" goes to the provider, which describes no members.
    EXPECT_FALSE(type->GetMember(hstring{u"Volume"}));
    EXPECT_FALSE(type->GetMember(hstring{u"volume"}));
    // Neither lookup left an entry behind, so asking for members that cannot be described does not
    // grow the provider's cache.
    EXPECT_EQ(provider->member_cache_size(), 0u);
}

class ParseEnumFlags : public TypeObjects {
protected:
    // This override hides the base version, so the base has to be called explicitly; without that
    // call the package folder would not be set for these tests.
    void SetUp() override {
        TypeObjects::SetUp();
        colors = make<XamlUserType>(provider, hstring{u"Test.Color"}, nullptr);
        // Red and Blue are separate single bits, so a result shows which names were recognised: 1
        // is Red alone, 4 is Blue alone and 5 is both.
        colors->RegisterEnumValue(hstring{u"Red"}, box_value(std::int32_t{1}));
        colors->RegisterEnumValue(hstring{u"Blue"}, box_value(std::int32_t{4}));
    }
    com_ptr<XamlUserType> colors;
};

// Each piece between commas is taken as a registered name or else as a decimal number, and the
// values are combined with OR. So "Red, 8" is 1 | 8 = 9, while "Red, Red" stays 1 where a sum
// would give 2. Numbers follow stoi: "12abc" stops at the letter and gives 12, "0x10" stops at the
// x and gives 0. Negative values keep their 32-bit pattern, which turns -1 into 4294967295.
TEST_F(ParseEnumFlags, CombinesNamesAndNumbers) {
    struct Case {
        std::u16string_view text;
        std::uint32_t value;
    };
    for (auto const& [text, value] : std::vector<Case>{
             {u"  Red , Blue  ", 5},
             {u"Red,,Blue", 5},
             {u"Red, 8", 9},
             {u"Blue", 4},
             {u"-1", 4294967295u},
             {u"12abc", 12},
             {u"0x10", 0},
             {u"+3", 3},
             {u",Red,", 1},
             {u"Red\t,\nBlue", 5},
             {u"2147483647", 2147483647u},
             {u"-2147483648", 2147483648u},
             {u"Red, Red", 1},
         }) {
        EXPECT_EQ(colors->ParseEnumFlags(hstring{text}), value) << std::string(text.begin(), text.end());
    }
}

// Names are case-sensitive, and a blank inside a piece does not split it, so "red" and "Light
// Blue" are tried as numbers and fail. "2147483648" would fit the unsigned result but is one more
// than a 32-bit int can hold, so it is out of range. Text without a single piece, such as "  ,  ",
// fails with an hresult_error instead of a standard exception.
TEST_F(ParseEnumFlags, FailsOnTextThatHoldsNoValue) {
    struct Case {
        std::u16string_view text;
        hresult code;
        char const* message;  // the standard library's error text, where it is one of those
    };
    for (auto const& [text, code, message] : std::vector<Case>{
             {u"red", E_INVALIDARG, "invalid stoi argument"},
             {u"Green", E_INVALIDARG, "invalid stoi argument"},
             {u"Light Blue", E_INVALIDARG, "invalid stoi argument"},
             {u"Red, x", E_INVALIDARG, "invalid stoi argument"},
             {u"99999999999", E_BOUNDS, "stoi argument out of range"},
             {u"2147483648", E_BOUNDS, "stoi argument out of range"},
             {u"", E_INVALIDARG, nullptr},
             {u"   ", E_INVALIDARG, nullptr},
             {u"  ,  ", E_INVALIDARG, nullptr},
         }) {
        std::string shown(text.begin(), text.end());
        try {
            colors->ParseEnumFlags(hstring{text});
            ADD_FAILURE() << "no error for \"" << shown << "\"";
        } catch (std::invalid_argument const& error) {
            EXPECT_EQ(code, E_INVALIDARG) << shown;
            // A row whose message is null expects the hresult_error kind. If a standard exception
            // arrives instead, this comparison with null fails, even though both kinds may share
            // E_INVALIDARG.
            EXPECT_STREQ(error.what(), message) << shown;
        } catch (std::out_of_range const& error) {
            EXPECT_EQ(code, E_BOUNDS) << shown;
            EXPECT_STREQ(error.what(), message) << shown;
        } catch (hresult_error const& error) {
            EXPECT_EQ(error.code(), code) << shown;
            // The reverse check: a row that names a standard message must not end up in this
            // handler.
            EXPECT_EQ(message, nullptr) << shown;
        }
    }
}

TEST_F(ParseEnumFlags, AStoredValueMustBeABoxedInteger) {
    // Registration takes both values without complaint; the stored object is examined only when a
    // text uses its name. A valid Red earlier in the text does not rescue the parse, which gives
    // no partial result.
    colors->RegisterEnumValue(hstring{u"Named"}, box_value(hstring{u"seven"}));
    colors->RegisterEnumValue(hstring{u"Missing"}, nullptr);
    EXPECT_EQ(codeOf([&] { colors->ParseEnumFlags(hstring{u"Red, Named"}); }), E_NOINTERFACE);
    EXPECT_EQ(codeOf([&] { colors->ParseEnumFlags(hstring{u"Missing"}); }), E_POINTER);
    // A later registration replaces an earlier one.
    colors->RegisterEnumValue(hstring{u"Named"}, box_value(std::int32_t{16}));
    // Named now holds 16, so the result is 16 | 1 = 17, and the earlier failures have not spoiled
    // the type for further parsing.
    EXPECT_EQ(colors->ParseEnumFlags(hstring{u"Named, Red"}), 17u);
}

// What the text means split at "^\s+|\s*,\s*|\s+$", as the pattern itself splits it: the value, or
// which kind of error. Text of the characters below is its own UTF-16 and wide form.
std::variant<std::uint32_t, std::string> by_the_pattern(std::u16string const& text,
                                                        std::map<std::wstring, std::uint32_t> const& names) {
    // Static so that the expression is compiled once and not for each of the thousands of random
    // texts.
    static std::wregex const separators{LR"(^\s+|\s*,\s*|\s+$)", std::regex::ECMAScript};
    std::wstring wide(text.begin(), text.end());
    std::uint32_t result = 0;
    bool seen = false;
    // The -1 asks for the stretches between matches instead of the matches. For " Red , Blue"
    // these are an empty piece before the leading blank, then "Red", then "Blue".
    for (std::wsregex_token_iterator token{wide.begin(), wide.end(), separators, -1}, end; token != end; ++token) {
        std::wstring value = token->str();
        // Leading blanks and neighbouring commas produce empty pieces. They are skipped without
        // setting seen, which is how text made only of separators ends up as "no value".
        if (value.empty()) continue;
        seen = true;
        if (auto found = names.find(value); found != names.end()) {
            result |= found->second;
            continue;
        }
        try {
            result |= static_cast<std::uint32_t>(std::stoi(value));
        } catch (std::invalid_argument const&) {
            // The first piece that fails decides the answer, even if earlier pieces had already
            // set bits in result.
            return std::string{"not a number"};
        } catch (std::out_of_range const&) {
            return std::string{"out of range"};
        }
    }
    if (!seen) return std::string{"no value"};
    return result;
}

// The parse gives what the pattern gives, for text made of names, numbers, commas and every kind of
// white space the pattern knows of, and more it does not.
TEST_F(ParseEnumFlags, GivesWhatSplittingAtThePatternGives) {
    // The pieces are joined with nothing between them, so the random text also contains runs such
    // as "RedBlue", which is not a name, and "1-2", which stoi reads as 1. The comma is listed
    // twice to make splits more frequent.
    std::vector<std::u16string> const pieces{u"Red", u"Blue", u"1",      u"-2",     u"+8",     u"x",
                                             u",",   u",",    u" ",      u"\t",     u"\n",     u"\v",
                                             u"\f",  u"\r",   u"\u00A0", u"\u2003", u"\u3000", u"R ed"};
    std::map<std::wstring, std::uint32_t> const names{{L"Red", 1}, {L"Blue", 4}};
    // A fixed seed makes a failing round come back on the next run with the same standard library;
    // another library's distributions may draw different texts from the same generator.
    std::mt19937 random{20261231};
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        for (int n = std::uniform_int_distribution<int>{0, 8}(random); n > 0; --n)
            text += pieces[std::uniform_int_distribution<std::size_t>{0, pieces.size() - 1}(random)];
        auto expected = by_the_pattern(text, names);
        std::variant<std::uint32_t, std::string> got;
        // Each kind of exception becomes the word that the model uses for it, so values and
        // failures are compared by one equality. A kind that is not caught here ends the test.
        try {
            got = colors->ParseEnumFlags(hstring{text});
        } catch (hresult_error const&) {
            got = std::string{"no value"};
        } catch (std::invalid_argument const&) {
            got = std::string{"not a number"};
        } catch (std::out_of_range const&) {
            got = std::string{"out of range"};
        }
        // Many of these texts consist of blanks that cannot be told apart in print, so a failure
        // shows the numbers of the code units.
        std::string units;
        for (char16_t unit : text) units += std::to_string(static_cast<int>(unit)) + " ";
        ASSERT_EQ(got, expected) << "text of code units " << units;
    }
}

// Long text takes no more stack than short text.
TEST_F(ParseEnumFlags, LongTextIsParsedWithoutDeepRecursion) {
    // With 200,000 blanks on either side, a matcher that recursed once per character could run out
    // of stack here.
    std::u16string spaces(200'000, u' ');
    EXPECT_EQ(colors->ParseEnumFlags(hstring{spaces + u"Red" + spaces}), 1u);
    std::u16string pairs;
    // Fifty thousand ones still combine to 1, and Blue adds the bit 4, giving 5. This covers many
    // short pieces, where the text above had one piece between long runs.
    for (int i = 0; i < 50'000; ++i) pairs += u"1,";
    EXPECT_EQ(colors->ParseEnumFlags(hstring{pairs + u"Blue"}), 5u);
}

}  // namespace
