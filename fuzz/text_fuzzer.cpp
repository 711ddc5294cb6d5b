// Text the player parses from outside: UTF-8 into the platform's strings and back, addresses as
// URIs, type names asked of the application's metadata, and flag values of an enumeration.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/foundation/process.h"
#include "xaml-metadata/xaml_type_info_provider.h"
#include "xaml-metadata/xaml_user_type.h"

namespace {

using namespace platform::foundation;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    package_folder::set(FUZZ_PACKAGE_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view bytes{reinterpret_cast<char const*>(data), size};
    hstring text = hstring::from_utf8(bytes);
    // What a string writes as UTF-8 reads back as the same string.
    if (hstring::from_utf8(text.to_utf8()) != text) __builtin_trap();

    try {
        auto uri = make<Uri>(text);
        if (uri->RawUri().empty() || uri->SchemeName().empty()) __builtin_trap();  // absolute URIs only
    } catch (hresult_error const& error) {
        if (error.code() != E_INVALIDARG) __builtin_trap();
    }

    static auto const provider = make<XamlTypeInfo::InfoProvider::XamlTypeInfoProvider>();
    try {
        (void)provider->ResolveTypeByName(text);
    } catch (hresult_error const&) {
        // A name the metadata does not know, told as an error.
    }

    static auto const colors = [] {
        auto type = make<XamlTypeInfo::InfoProvider::XamlUserType>(provider, hstring{u"Fuzzing.Color"}, nullptr);
        type->RegisterEnumValue(hstring{u"Red"}, box_value(std::int32_t{1}));
        type->RegisterEnumValue(hstring{u"Blue"}, box_value(std::int32_t{4}));
        return type;
    }();
    // Text that holds no value of the enumeration fails as the standard conversion does, or, with no
    // token at all, as an invalid argument.
    try {
        (void)colors->ParseEnumFlags(text);
    } catch (std::invalid_argument const&) {
    } catch (std::out_of_range const&) {
    } catch (hresult_error const&) {
    }
    return 0;
}
