#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

// What one address given to the queue stands for, and the lines of a playlist that named nothing
// usable (each as it was written), to be said once.
struct queue_entries_found {
    std::vector<std::string> entries;
    std::vector<std::string> broken;
};

// A folder stands for its media files (by their suffix; not its subfolders), in natural name
// order; a local playlist (.m3u, .m3u8 that is no HLS playlist, .pls) for its entries, each
// relative to the playlist's folder unless it is absolute or an address; anything else (an HLS
// playlist included, which opens as media) for itself.
queue_entries_found queue_entries(std::string const& address);

// Names in the order people count: "ep2" before "ep10", letters without regard to case.
bool natural_less(std::string_view a, std::string_view b);

// The local path an address names: itself, or a file:// URI's; empty for a network address.
std::string local_path(std::string const& address);

// Whether a file's name ends in the suffix of a media file the player opens.
bool has_media_suffix(std::string_view name);

}  // namespace platform::desktop
