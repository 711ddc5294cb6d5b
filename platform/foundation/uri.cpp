/*
 * Splits an absolute URI into its components within the constructor, which throws when the scheme
 * or port is malformed. The view `rest` first loses the scheme and authority from its front, then
 * the fragment and query from its end, and what remains is the path. Nothing is percent-decoded;
 * only the scheme changes, to lowercase.
 */
#include "platform/foundation/uri.h"

namespace platform::foundation {

namespace {
bool is_alpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool is_scheme_char(char16_t c) {
    return is_alpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}
}  // namespace

Uri::Uri(hstring const& text) : raw_{text} {
    std::u16string_view rest = text.view();
    std::size_t colon = rest.find(u':');
    // The empty check has to come before rest[0] is read.
    if (rest.empty() || colon == std::u16string_view::npos || colon == 0 || !is_alpha(rest[0]))
        throw hresult_invalid_argument{hstring::from_utf8("\"" + text.to_utf8() + "\" is not an absolute URI.")};
    std::u16string scheme;
    for (char16_t c : rest.substr(0, colon)) {
        if (!is_scheme_char(c))
            throw hresult_invalid_argument{hstring::from_utf8("\"" + text.to_utf8() + "\" has an invalid scheme.")};
        scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    }
    scheme_ = scheme;
    rest.remove_prefix(colon + 1);
    if (rest.starts_with(u"//")) {
        rest.remove_prefix(2);
        std::size_t end = rest.find_first_of(u"/?#");
        std::u16string_view host = rest.substr(0, end);
        // The port follows the last colon after any user information, unless that colon lies inside a
        // bracketed IPv6 address.
        std::size_t at = host.rfind(u'@');
        std::size_t colon = host.rfind(u':');
        std::size_t bracket = host.rfind(u']');
        // In "user:pw@host" the last colon precedes the "@", so no port is taken; in "[::1]:8080"
        // it follows the bracket, giving 8080.
        if (colon != std::u16string_view::npos && (at == std::u16string_view::npos || colon > at) &&
            (bracket == std::u16string_view::npos || colon > bracket)) {
            std::int32_t port = 0;
            for (char16_t c : host.substr(colon + 1)) {
                // Checking the limit after each digit also prevents overflow: the largest
                // intermediate value is 65535 * 10 + 9.
                if (c < u'0' || c > u'9' || (port = port * 10 + (c - u'0')) > 65535)
                    throw hresult_invalid_argument{
                        hstring::from_utf8("\"" + text.to_utf8() + "\" has an invalid port.")};
            }
            port_ = port;
            host.remove_suffix(host.size() - colon);
        }
        host_ = host;
        // Without a delimiter `end` is npos, and substr(npos) would throw, so that case gets an
        // empty view.
        rest = end == std::u16string_view::npos ? std::u16string_view{} : rest.substr(end);
    }
    // The fragment is cut before the query because it may contain a "?": "/a#b?c" has path "/a",
    // fragment "b?c" and no query.
    std::size_t fragment = rest.find(u'#');
    if (fragment != std::u16string_view::npos) {
        fragment_ = rest.substr(fragment + 1);
        rest = rest.substr(0, fragment);
    }
    std::size_t query = rest.find(u'?');
    if (query != std::u16string_view::npos) {
        query_ = rest.substr(query + 1);
        rest = rest.substr(0, query);
    }
    path_ = rest;
}

}  // namespace platform::foundation
