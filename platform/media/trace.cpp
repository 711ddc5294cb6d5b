#include "platform/media/trace.h"

#include <cstdlib>
#include <string>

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
    constexpr std::string_view blanks = " \t";
    while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        auto first = item.find_first_not_of(blanks);
        if (first == std::string_view::npos) continue;
        item = item.substr(first, item.find_last_not_of(blanks) - first + 1);
        if (item == name(what)) return true;
    }
    return false;
}

}  // namespace platform::media::trace
