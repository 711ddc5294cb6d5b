#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

// The GTypes a drop on the window takes, most precise first: files, and text (a link, or a
// text/uri-list of them).
GType const* droppable_types(std::size_t* count);

// What a dropped value opens, as the address box takes it: the first file's path (its URI when it
// is not a local file), or the first line of the text that is no comment, without the white space
// around it. Nothing for an empty drop.
std::optional<std::string> dropped_address(GValue const* value);

// Everything a drop names, in its order: each file, or each line of the text that is no comment.
std::vector<std::string> dropped_addresses(GValue const* value);

}  // namespace platform::desktop
