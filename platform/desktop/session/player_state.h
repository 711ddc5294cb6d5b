#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

// What the player keeps from one run to the next, in a small text file of its own under
// $XDG_STATE_HOME (~/.local/state by default): the volume and mute, the window's size and whether it
// was maximized, the addresses last entered, and where long media was left. A file that cannot be
// read, or says something else, counts as none: the defaults stand. It is written whole to a file
// beside it and renamed over it, so a run that ends halfway through leaves the last state intact.
struct player_state {
    static constexpr std::size_t most_recent = 10;     // addresses kept, newest first
    static constexpr std::size_t most_positions = 50;  // media whose place is kept, latest first

    double volume = 0.5;
    bool muted = false;
    int width = 1024;
    int height = 640;
    bool maximized = false;
    std::vector<std::string> recent;

    struct place {
        std::string media;          // its path or address, as the source names it
        std::int64_t position = 0;  // microseconds
    };
    std::vector<place> positions;

    // An address entered: first in the list, once.
    void entered(std::string const& address);
    // Where the media was left; nothing when it is not kept.
    std::optional<std::int64_t> position_of(std::string const& media) const;
    void left_at(std::string const& media, std::int64_t position);
    void forget_position(std::string const& media);

    // $XDG_STATE_HOME/tavolinquester/state, or ~/.local/state/tavolinquester/state.
    static std::filesystem::path default_file();
    static player_state read(std::filesystem::path const& file);
    // False when it could not be written; the file as it was stays.
    bool write(std::filesystem::path const& file) const;
};

}  // namespace platform::desktop
