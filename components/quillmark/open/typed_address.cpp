#include "components/quillmark/open/typed_address.h"

#include <cctype>
#include <filesystem>

#include "platform/foundation/text.h"

namespace quillmark {

namespace {

// A pasted address may come with any white space around it, form feeds and vertical tabs too.
constexpr std::string_view white_space = " \t\r\n\v\f";

using platform::foundation::hex_value;

std::string_view trimmed(std::string_view text) { return platform::foundation::trimmed(text, white_space); }

std::string_view unquoted(std::string_view text) {
    text = trimmed(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = trimmed(text.substr(1, text.size() - 2));
    return text;
}

// The scheme of "scheme:rest" (letters, then letters, digits, "+", "-", "."), lower case; empty for
// none. One letter is a drive, not a scheme; "name:8080/..." is a server and its port.
std::string scheme_of(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0]))) return {};
    std::size_t digits = colon + 1;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits > colon + 1 && (digits == text.size() || text[digits] == '/')) return {};
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(u));
    }
    return scheme;
}

// "%20" and its like as the bytes they stand for; a "%" that starts no escape stays.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = 0, low = 0;
        if (text[i] == '%' && i + 2 < text.size() && (high = hex_value(text[i + 1])) >= 0 &&
            (low = hex_value(text[i + 2])) >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "host", "host:port" of "scheme://[user@]host[:port]/...".
std::string server_of(std::string_view address) {
    std::size_t start = address.find("://");
    if (start == std::string_view::npos) return {};
    std::string_view rest = address.substr(start + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    return std::string{rest};
}

// "example.com", "www.example.org:8443", "localhost:8080": a host as people type one.
bool reads_as_server(std::string_view text) {
    std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view port = text.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (host == "localhost") return true;
    std::size_t last_dot = host.rfind('.');
    if (last_dot == std::string_view::npos || host.front() == '.' || host.front() == '-' || host.back() == '.')
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    // The last label of a name is letters ("com", "org"); a dotted number is an IPv4 address.
    std::string_view top = host.substr(last_dot + 1);
    bool letters = true, digits = true;
    for (char c : top) {
        letters = letters && std::isalpha(static_cast<unsigned char>(c));
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    }
    return letters || digits;
}

typed_address local_file(std::string path) {
    typed_address read;
    read.subject = path;
    // libavformat takes "name:" for a protocol: a relative path with a colon before any slash says
    // it is a file.
    std::size_t colon = path.find(':');
    bool looks_like_protocol = colon != std::string::npos && path.find('/') > colon && path.front() != '/';
    read.address = looks_like_protocol ? "file:" + path : path;
    return read;
}

}  // namespace

typed_address read_typed_address(std::string_view typed) {
    std::string_view text = unquoted(typed);
    std::string scheme = scheme_of(text);
    if (scheme == "file") {
        std::string_view rest = text.substr(5);
        if (rest.substr(0, 2) == "//") {
            rest.remove_prefix(2);
            std::size_t slash = rest.find('/');
            std::string_view host = rest.substr(0, slash);
            if (!host.empty() && host != "localhost") {
                // A file on another machine: nothing local to open; libav says it is not there.
                typed_address read;
                read.address = std::string{text};
                read.subject = std::string{text};
                return read;
            }
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        }
        return local_file(percent_decoded(rest.substr(0, rest.find_first_of("?#"))));
    }
    if (!scheme.empty()) {
        typed_address read;
        read.address = std::string{text};
        read.subject = server_of(text);
        read.network = text.find("://") != std::string_view::npos;
        return read;
    }
    std::string as_typed{text};
    std::error_code ignored;
    std::size_t slash = as_typed.find('/');
    if (!as_typed.empty() && slash != std::string::npos && slash > 0 && !std::filesystem::exists(as_typed, ignored) &&
        reads_as_server(std::string_view{as_typed}.substr(0, slash))) {
        typed_address read;
        read.address = "https://" + as_typed;
        read.subject = as_typed.substr(0, slash);
        read.network = true;
        read.guessed_from = as_typed;
        return read;
    }
    return local_file(as_typed);
}

}  // namespace quillmark
