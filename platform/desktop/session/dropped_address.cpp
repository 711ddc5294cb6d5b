#include "platform/desktop/session/dropped_address.h"

#include <sstream>

#include "platform/desktop/gtk_ptr.h"
#include "platform/foundation/text.h"

namespace platform::desktop {

namespace {

std::optional<std::string> address_of(GFile* file) {
    if (!file) return std::nullopt;
    gchar* text = g_file_is_native(file) ? g_file_get_path(file) : g_file_get_uri(file);
    if (!text) return std::nullopt;
    std::string address{text};
    g_free(text);
    return address;
}

std::string trimmed(std::string const& text) {
    return std::string{foundation::trimmed(text)};
}

}  // namespace

GType const* droppable_types(std::size_t* count) {
    static GType const types[] = {GDK_TYPE_FILE_LIST, G_TYPE_FILE, G_TYPE_STRING};
    *count = G_N_ELEMENTS(types);
    return types;
}

std::optional<std::string> dropped_address(GValue const* value) {
    auto addresses = dropped_addresses(value);
    if (addresses.empty()) return std::nullopt;
    return addresses.front();
}

std::vector<std::string> dropped_addresses(GValue const* value) {
    std::vector<std::string> addresses;
    if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
        for (auto* files = static_cast<GSList*>(g_value_get_boxed(value)); files; files = files->next)
            if (auto address = address_of(G_FILE(files->data))) addresses.push_back(*address);
    } else if (G_VALUE_HOLDS(value, G_TYPE_FILE)) {
        if (auto address = address_of(G_FILE(g_value_get_object(value)))) addresses.push_back(*address);
    } else if (G_VALUE_HOLDS_STRING(value)) {
        char const* text = g_value_get_string(value);
        std::istringstream lines{text ? text : ""};
        // A text/uri-list: one link a line, "#" lines are comments.
        for (std::string line; std::getline(lines, line);) {
            std::string address = trimmed(line);
            if (!address.empty() && address.front() != '#') addresses.push_back(address);
        }
    }
    return addresses;
}

}  // namespace platform::desktop
