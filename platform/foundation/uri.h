#pragma once

#include "platform/foundation/error.h"

namespace platform::foundation {

// An absolute URI, read as: scheme ":" ["//" host [":" port]] path ["?" query] ["#" fragment].
class Uri : public runtime_class<Uri> {
public:
    static constexpr guid iid = parse_guid("AAADD768-C604-46F7-8592-7D1C1AE6B934");
    static constexpr std::u16string_view class_name = u"Windows.Foundation.Uri";

    hstring const& RawUri() const noexcept { return raw_; }
    hstring const& SchemeName() const noexcept { return scheme_; }  // lower case
    hstring const& Host() const noexcept { return host_; }
    std::int32_t Port() const noexcept { return port_; }  // as written in the text; 0 when it names none
    hstring const& Path() const noexcept { return path_; }
    hstring const& Query() const noexcept { return query_; }
    hstring const& Fragment() const noexcept { return fragment_; }

protected:
    // E_INVALIDARG for text that is no absolute URI.
    explicit Uri(hstring const& text);

private:
    hstring raw_, scheme_, host_, path_, query_, fragment_;
    std::int32_t port_ = 0;
};

}  // namespace platform::foundation
