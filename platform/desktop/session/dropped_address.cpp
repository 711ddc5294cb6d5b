/*
 * Sorts what a drag brings into addresses to open and subtitle files. everything_dropped reads the
 * GValue by the type it holds and gives one list of strings; dropped_addresses and
 * dropped_subtitle_files each run it anew and split that list by the same test, subtitle_file, so
 * an address lands in exactly one of them. Nothing is kept between calls.
 */
#include "platform/desktop/session/dropped_address.h"

#include <sstream>

#include "platform/desktop/gtk_ptr.h"
#include "platform/desktop/queue_entries.h"
#include "platform/desktop/session/subtitle_file_name.h"
#include "platform/foundation/text.h"

namespace platform::desktop {

namespace {

std::optional<std::string> address_of(GFile* file) {
    if (!file) return std::nullopt;
    // Both calls return a newly allocated string, or null for a path that cannot be had; it is
    // copied and freed below.
    gchar* text = g_file_is_native(file) ? g_file_get_path(file) : g_file_get_uri(file);
    if (!text) return std::nullopt;
    std::string address{text};
    g_free(text);
    return address;
}

std::string trimmed(std::string const& text) {
    return std::string{foundation::trimmed(text)};
}

// What was dropped, one address each: the files, or the text's lines that are no comments.
std::vector<std::string> everything_dropped(GValue const* value) {
    std::vector<std::string> found;
    if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
        // The list still belongs to the value, so it is walked without being freed.
        for (auto* files = static_cast<GSList*>(g_value_get_boxed(value)); files; files = files->next)
            if (auto address = address_of(G_FILE(files->data))) found.push_back(std::move(*address));
    } else if (G_VALUE_HOLDS(value, G_TYPE_FILE)) {
        if (auto address = address_of(G_FILE(g_value_get_object(value)))) found.push_back(std::move(*address));
    } else if (G_VALUE_HOLDS_STRING(value)) {
        char const* text = g_value_get_string(value);
        std::istringstream lines{text ? text : ""};
        // A text/uri-list: one link a line, "#" lines are comments.
        for (std::string line; std::getline(lines, line);) {
            // getline cuts at LF only and leaves the CR of a CRLF line. Trimming comes before the
            // tests, so an indented "#" line is a comment too.
            std::string address = trimmed(line);
            if (!address.empty() && address.front() != '#') found.push_back(std::move(address));
        }
    }
    return found;
}

// The subtitle file an address names: a local file's absolute path, or nothing.
std::optional<std::string> subtitle_file(std::string const& address) {
    std::string path = local_path(address);
    // A network address has an empty local path and fails the first test, as does a relative path;
    // both stay among the addresses to open, whatever their suffix.
    if (!path.starts_with("/") || !is_subtitle_file_name(path)) return std::nullopt;
    return path;
}

}  // namespace

GType const* droppable_types(std::size_t* count) {
    // Static, so the pointer stays valid after the return; the caller must not free it.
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
    std::vector<std::string> media;
    for (auto const& address : everything_dropped(value)) {
        if (!subtitle_file(address)) media.push_back(address);
    }
    return media;
}

std::vector<std::string> dropped_subtitle_files(GValue const* value) {
    std::vector<std::string> found;
    for (auto const& address : everything_dropped(value))
        if (auto path = subtitle_file(address)) found.push_back(*path);
    return found;
}

}  // namespace platform::desktop
