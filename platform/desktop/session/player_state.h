#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

// A track chosen of one kind (sound or subtitles), kept so that the same media, or the next episode
// with the same languages, plays the same: by its language and kind, and by its place among the
// tracks only where it has no language.
struct track_choice {
    bool none = false;        // no subtitles
    std::string language;     // as the track's tags write it ("deu"); empty when it has none
    std::string kind;         // "track", "forced" or "file" (a subtitle file beside the media)
    std::int32_t index = -1;  // its place among the tracks of its kind

    bool operator==(track_choice const&) const = default;
};

// What the player keeps from one run to the next, in a small text file of its own under
// $XDG_STATE_HOME (~/.local/state by default): the volume and mute, whether loudness is evened out,
// the window's size and whether it was maximized, the addresses last entered, per media where it
// was left and the tracks chosen, and per sound device how late its sound is played against the
// picture.
// A file that cannot be read, or says something else, counts as none: the defaults stand. It is
// written whole to a file beside it and renamed over it, so a run that ends halfway through leaves
// the last state intact. A key it does not know is skipped, so the version before reads what it
// knows of a later one.
struct player_state {
    static constexpr std::size_t most_recent = 10;  // addresses kept, newest first
    static constexpr std::size_t most_media = 200;  // media whose place or tracks are kept, latest first
    static constexpr std::size_t most_devices = 16;  // sound devices whose delay is kept, latest first

    double volume = 0.5;
    bool muted = false;
    bool even_loudness = false;  // loud and quiet passages brought to one loudness
    int width = 1024;
    int height = 640;
    bool maximized = false;
    std::vector<std::string> recent;

    struct place {
        std::string media;                     // its path or address, as the source names it
        std::optional<std::int64_t> position;  // microseconds; none when it starts at the start
        std::string languages;                 // its tracks' languages (track_languages); empty: none kept
        std::optional<track_choice> audio, subtitles;
    };
    std::vector<place> positions;  // latest first, each media once

    struct device_delay {
        std::string device;  // the sound device's name, as SDL gives it
        std::int64_t delay;  // microseconds the sound is played later (negative: earlier); never 0
    };
    std::vector<device_delay> soundDelays;  // latest first, each device once

    // The sound delay kept for the device: 0 when none is.
    std::int64_t sound_delay_of(std::string const& device) const;
    // Keeps it within the bound; 0 forgets it.
    void sound_delay(std::string const& device, std::int64_t delay);

    // An address entered: first in the list, once.
    void entered(std::string const& address);
    // Where the media was left; nothing when it is not kept.
    std::optional<std::int64_t> position_of(std::string const& media) const;
    void left_at(std::string const& media, std::int64_t position);
    void forget_position(std::string const& media);
    // The tracks chosen for media whose tracks have these languages: made for the media itself,
    // else the latest made for other media of the same languages (when they name any).
    std::optional<place> tracks_for(std::string const& media, std::string const& languages) const;
    void chose_tracks(std::string const& media, std::string const& languages, track_choice const& audio,
                      std::optional<track_choice> const& subtitles);

    // $XDG_STATE_HOME/tavolinquester/state, or ~/.local/state/tavolinquester/state.
    static std::filesystem::path default_file();
    static player_state read(std::filesystem::path const& file);
    // False when it could not be written; the file as it was stays.
    bool write(std::filesystem::path const& file) const;
};

}  // namespace platform::desktop
