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
// around it; a subtitle file is none of these (see dropped_subtitle_files). Nothing for an empty
// drop, or one of subtitle files only.
std::optional<std::string> dropped_address(GValue const* value);

// The local subtitle files among what was dropped (files, or file:// links and paths in a text), in
// their order: they go to the video that plays, never to the address box.
std::vector<std::string> dropped_subtitle_files(GValue const* value);

// Everything a drop names but subtitle files, in its order: each file, or each line of the text that
// is no comment.
std::vector<std::string> dropped_addresses(GValue const* value);

}  // namespace platform::desktop
