/*
 * Decides whether a kind is traced by looking for its name in a comma-separated list. The first
 * call of on() reads the environment variable and keeps its text, so later changes to it have no
 * effect.
 */
#include "platform/media/trace.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/text.h"

namespace platform::media::trace {

std::string_view name(kind what) noexcept {
    switch (what) {
        case kind::engine: return "engine";
    }
    return {};
}

bool on(kind what) noexcept {
    static std::string const list = [] {
        char const* value = std::getenv("TAVOLINQUESTER_TRACE");
        return std::string{value ? value : ""};
    }();
    return lists(list, what);
}

bool lists(std::string_view list, kind what) noexcept {
    while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view item = foundation::trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // An empty item, as in "engine,,", must not match the empty name that name() gives for an
        // unknown kind.
        if (!item.empty() && item == name(what)) return true;
    }
    return false;
}

}  // namespace platform::media::trace
