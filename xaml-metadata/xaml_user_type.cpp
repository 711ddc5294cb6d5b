/*
 * Implements the type object for described types. Activation, conversion from text and adding
 * items go to functions taken from the type's record, and each call throws if its function is
 * null. Related types and members are stored as names and resolved through the provider when asked
 * for. Enumeration text is parsed here as well: names and numbers separated by commas are looked
 * up or converted and combined into one bit pattern.
 */
#include "xaml-metadata/xaml_user_type.h"

#include <regex>
#include <stdexcept>

#include "xaml-metadata/xaml_system_base_type.h"
#include "xaml-metadata/xaml_type_info_provider.h"

namespace XamlTypeInfo::InfoProvider {

namespace {

// Returns the pointer itself, so a caller can check and call in one expression, as in
// required(activate)().
template <typename Function>
Function required(Function function) {
    if (!function) throw hresult_null_pointer{u"The type has no function for this operation."};
    return function;
}

// UTF-16 text as wide characters (UTF-32 here), which the standard regular expressions can take.
std::wstring widen(std::u16string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A surrogate without its partner fails this test and is passed on as a single character,
        // which narrow turns back into the same unit.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i skips
            // the second unit.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        wide.push_back(static_cast<wchar_t>(code));
    }
    return wide;
}

// The reverse of widen, needed because the enumeration names are stored as UTF-16: 0x1F600 becomes
// D83D DE00 again.
std::u16string narrow(std::wstring_view wide) {
    std::u16string text;
    for (wchar_t c : wide) {
        auto code = static_cast<char32_t>(c);
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
    }
    return text;
}

// The standard library's string-to-int in base 10: leading white space and a sign accepted, the
// longest run of digits taken, the rest ignored. Its failures carry the conversion's own messages
// rather than the library's wording.
std::int32_t string_to_int(std::wstring const& token) {
    try {
        // The null argument drops the position where parsing stopped: "8x" gives 8, while "x8"
        // starts with no number and throws.
        return std::stoi(token, nullptr, 10);
    } catch (std::invalid_argument const&) {
        throw std::invalid_argument{"invalid stoi argument"};
    } catch (std::out_of_range const&) {
        throw std::out_of_range{"stoi argument out of range"};
    }
}

}  // namespace

XamlUserType::XamlUserType(com_ptr<XamlTypeInfoProvider> provider, hstring fullName, com_ptr<xaml::IXamlType> baseType)
    : provider{std::move(provider)}, baseType{std::move(baseType)}, fullName{std::move(fullName)} {}

XamlUserType::~XamlUserType() = default;

// Null when contentMemberName is empty, because the provider answers an empty long name with null.
com_ptr<xaml::IXamlMember> XamlUserType::ContentProperty() { return provider->ResolveMemberByLongName(contentMemberName); }

com_ptr<xaml::IXamlType> XamlUserType::ItemType() { return provider->ResolveTypeByName(itemTypeName); }

com_ptr<xaml::IXamlType> XamlUserType::KeyType() { return provider->ResolveTypeByName(keyTypeName); }

com_ptr<IInspectable> XamlUserType::ActivateInstance() { return required(activate)(); }

// The function also receives this type, which gives it access to ParseEnumFlags and the registered
// values.
com_ptr<IInspectable> XamlUserType::CreateFromString(hstring const& value) { return required(fromString)(this, value); }

// A short name that was not registered gives null without asking the provider.
com_ptr<xaml::IXamlMember> XamlUserType::GetMember(hstring const& name) {
    auto found = memberNames.find(name);
    if (found == memberNames.end()) return nullptr;
    return provider->ResolveMemberByLongName(found->second);
}

void XamlUserType::AddToVector(IInspectable* instance, IInspectable* value) { required(addToVector)(instance, value); }

void XamlUserType::AddToMap(IInspectable* instance, IInspectable* key, IInspectable* value) {
    required(addToMap)(instance, key, value);
}

hstring XamlUserType::ShortName() { return ShortNameOf(fullName); }

void XamlUserType::RegisterMember(hstring const& shortName) {
    std::u16string longName{fullName.view()};
    longName += u'.';
    longName += shortName.view();
    memberNames.insert_or_assign(shortName, hstring{longName});
}

// ParseEnumFlags unboxes the value as a 32-bit integer, so that is what must be boxed here.
// Registering a name again replaces its value.
void XamlUserType::RegisterEnumValue(hstring const& name, com_ptr<IInspectable> const& value) {
    enumValues.insert_or_assign(std::u16string{name.view()}, value);
}

// The text is cut at every comma, with the white space around each comma and at both ends dropped:
// what splitting at "^\s+|\s*,\s*|\s+$" leaves, found in one pass. White space is what that pattern's
// \s matches (the regular expressions' own class), so the tokens are the same.
std::uint32_t XamlUserType::ParseEnumFlags(hstring const& text) const {
    static std::regex_traits<wchar_t> const traits;
    static constexpr std::wstring_view space_class = L"s";
    static auto const space = traits.lookup_classname(space_class.data(), space_class.data() + space_class.size());
    auto blank = [](wchar_t c) { return traits.isctype(c, space); };
    std::wstring wide = widen(text.view());
    std::uint32_t result = 0;
    bool seen = false;
    // Equality is allowed so that empty text and text ending in a comma still get a last, empty
    // token; that pass finds no comma and leaves the loop.
    for (std::size_t start = 0; start <= wide.size();) {
        std::size_t comma = wide.find(L',', start);
        std::size_t end = comma == std::wstring::npos ? wide.size() : comma;
        std::size_t first = start, last = end;
        while (first < last && blank(wide[first])) ++first;
        while (last > first && blank(wide[last - 1])) --last;
        // Empty tokens are skipped, so "Red,,Blue" means the same as "Red, Blue".
        if (first < last) {
            std::wstring value = wide.substr(first, last - first);
            seen = true;
            // Registered names go before numbers and must match exactly, including case. With Red
            // as 1 and Blue as 4, "Red, Blue" gives 5 and "Red, 8" gives 9.
            if (auto stored = enumValues.find(narrow(value)); stored != enumValues.end()) {
                result |= static_cast<std::uint32_t>(unbox_value<std::int32_t>(stored->second.get()));
            } else {
                // The cast keeps the bits of a negative number: "-1" becomes 0xFFFFFFFF.
                result |= static_cast<std::uint32_t>(string_to_int(value));
            }
        }
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    // Text such as "" or " , " is an error rather than 0; a zero has to be written as "0".
    if (!seen) throw hresult_invalid_argument{u"The enumeration text holds no value."};
    return result;
}

}  // namespace XamlTypeInfo::InfoProvider
