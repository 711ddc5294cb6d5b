#include "platform/foundation/translation.h"

#include <libintl.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/foundation/process.h"

namespace platform::foundation {

namespace {

constexpr char domain[] = "tavolinquester";
// Read by whoever writes a sentence, on any thread.
std::atomic<bool> right_to_left_language{false};

}  // namespace

void start_translation() {
    std::string folder = (package_folder::get() / "locale").string();
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
}

// gettext answers an empty text with its catalogue's header.
char const* translated(char const* english) { return *english ? dgettext(domain, english) : english; }

void set_right_to_left(bool right_to_left) noexcept { right_to_left_language = right_to_left; }

std::string isolated(std::string_view value) {
    if (!right_to_left_language) return std::string{value};
    return "\u2068" + std::string{value} + "\u2069";  // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
}

std::string translated_with(char const* english, std::initializer_list<std::string_view> values) {
    std::string_view text = translated(english);
    std::vector<std::string_view> given(values);
    // Not printf: a translation is text from outside, and only "%s" and "%N$s" stand for values.
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '%' && at + 1 < text.size()) {
            if (text[at + 1] == 's' && next < given.size()) {
                out += isolated(given[next++]);
                at += 2;
                continue;
            }
            if (text[at + 1] >= '1' && text[at + 1] <= '9' && text.substr(at + 2, 2) == "$s") {
                std::size_t which = static_cast<std::size_t>(text[at + 1] - '1');
                if (which < given.size()) {
                    out += isolated(given[which]);
                    at += 4;
                    continue;
                }
            }
        }
        out += text[at++];
    }
    return out;
}

}  // namespace platform::foundation
