/*
 * Holds what the player remembers between runs and turns it into a text file and back. The lists
 * of addresses, sound delays and media run latest first, so trimming one at its end drops the
 * oldest, and the file keeps that order. Changes are made in memory only and last once write() is
 * called. Reading is all or nothing for malformed lines: one bad value gives the defaults, not a
 * half-filled state. The methods therefore refuse values that would break the line format before
 * they are stored.
 */
#include "platform/desktop/session/player_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/desktop/session/subtitle_file_name.h"
#include "platform/media/sync_offsets.h"

namespace platform::desktop {

namespace {

// The first line of a file must equal this text exactly, so a change to it makes existing files
// read as the defaults.
constexpr char header[] = "# Tavolinquester's state: written by the player when it changes, read when it starts.";
constexpr std::size_t longest_line = 8192;

// An address goes on one line of its own: one with a control character in it is not kept.
bool keepable(std::string const& text) {
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative, count
    // as below 0x20 and rule the address out. Spaces are allowed, since an address or device comes
    // last on its line.
    return !text.empty() && text.size() < longest_line &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

template <typename Number>
bool parse(std::string const& text, Number& value) {
    // The whole text has to be the number: "12" and "12 " pass, "12x" and an empty text do not.
    std::istringstream in{text};
    in >> value;
    return in && (in >> std::ws).eof();
}

}  // namespace

void player_state::entered(std::string const& address) {
    // A subtitle file goes to a video, never opens on its own: it is nothing to offer again.
    if (!keepable(address) || is_subtitle_file_name(address)) return;
    // Removing the address before it is put in front keeps each one in the list once: entering c
    // into a, b, c gives c, a, b.
    recent.erase(std::remove(recent.begin(), recent.end(), address), recent.end());
    recent.insert(recent.begin(), address);
    if (recent.size() > most_recent) recent.resize(most_recent);
}

std::int64_t player_state::sound_delay_of(std::string const& device) const {
    for (auto const& kept : soundDelays)
        if (kept.device == device) return kept.delay;
    // No entry and no delay mean the same, which is why a delay of 0 is never stored.
    return 0;
}

void player_state::sound_delay(std::string const& device, std::int64_t delay) {
    if (!keepable(device)) return;
    // The old entry goes first, so a device has at most one, and setting 0 simply forgets it. The
    // delay is bounded before the test for 0, so the value tested is the value kept.
    std::erase_if(soundDelays, [&](auto const& kept) { return kept.device == device; });
    delay = media::sync_offsets::bounded(delay);
    if (delay == 0) return;
    soundDelays.insert(soundDelays.begin(), {device, delay});
    if (soundDelays.size() > most_devices) soundDelays.resize(most_devices);
}

namespace {

// The media's record, made first among them (the latest), or null when it cannot be kept.
player_state::place* record_of(std::vector<player_state::place>& places, std::string const& media) {
    // The record is copied out before it is erased and put in front, so its other fields survive
    // the move. The pointer returned is good only until the list changes again. A new media gets a
    // record with nothing in it but its name, for the caller to fill.
    if (!keepable(media)) return nullptr;
    auto found = std::find_if(places.begin(), places.end(), [&](auto const& kept) { return kept.media == media; });
    player_state::place record = found == places.end() ? player_state::place{media, {}, {}, {}, {}} : *found;
    if (found != places.end()) places.erase(found);
    places.insert(places.begin(), std::move(record));
    if (places.size() > player_state::most_media) places.resize(player_state::most_media);
    return &places.front();
}

// A choice as one word of the file: "off", "deu:track", "#2:forced" (no language: by its index).
std::string word_of(std::optional<track_choice> const& choice) {
    // "-" means that no choice was made, which differs from "off", the choice of no track.
    // parse_choice() must accept each form written here.
    if (!choice) return "-";
    if (choice->none) return "off";
    return (choice->language.empty() ? "#" + std::to_string(choice->index) : choice->language) + ":" + choice->kind;
}

// Keeps out the characters with a meaning in the file: the space between fields, the colon before
// the kind and the # before an index. An empty word fails too.
bool word_part(std::string const& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

bool parse_choice(std::string const& word, std::optional<track_choice>& choice) {
    // Cleared first, so that a word that can't be read leaves no earlier choice behind.
    choice.reset();
    if (word == "-") return true;
    if (word == "off") {
        choice = track_choice{true, {}, {}, -1};
        return true;
    }
    // Split at the first colon: "#2:forced" gives the index 2 and no language, "deu:track" the
    // language deu. A second colon ends up in the kind, which then matches none of the three known
    // ones.
    auto colon = word.find(':');
    if (colon == std::string::npos) return false;
    track_choice read;
    std::string which = word.substr(0, colon);
    read.kind = word.substr(colon + 1);
    if (read.kind != "track" && read.kind != "forced" && read.kind != "file") return false;
    // A lone "#" is not taken as an index; it goes on to word_part(), which refuses it.
    if (which.size() > 1 && which.front() == '#') {
        if (!parse(which.substr(1), read.index) || read.index < 0) return false;
    } else if (!word_part(which)) {
        return false;
    } else {
        read.language = which;
    }
    choice = read;
    return true;
}

// The media's record while the file is read: the lines come latest first, each media's together.
player_state::place* read_record(std::vector<player_state::place>& places, std::string const& media) {
    if (!keepable(media)) return nullptr;
    // Unlike record_of(), this appends and moves nothing, so the order in the file stays the order
    // in memory. A media's position and tracks lines meet in one record. When the list is full, a
    // further media gives null, but those already in it can still be completed.
    for (auto& kept : places)
        if (kept.media == media) return &kept;
    if (places.size() >= player_state::most_media) return nullptr;
    places.push_back({media, {}, {}, {}, {}});
    return &places.back();
}

}  // namespace

std::optional<std::int64_t> player_state::position_of(std::string const& media) const {
    // A media can have a record for its tracks alone, so finding one doesn't mean there is a
    // position; the result is empty in both cases.
    for (auto const& kept : positions)
        if (kept.media == media) return kept.position;
    return std::nullopt;
}

void player_state::left_at(std::string const& media, std::int64_t position) {
    // Also makes the media the latest, even when the position is the same as before. A negative
    // position is kept as 0.
    if (auto* record = record_of(positions, media)) record->position = std::max<std::int64_t>(0, position);
}

void player_state::forget_position(std::string const& media) {
    // Only the position goes: a record that still holds a choice of tracks stays, in its place in
    // the list, and one left with neither is removed.
    for (auto& kept : positions)
        if (kept.media == media) kept.position.reset();
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [&](place const& kept) { return !kept.position && kept.languages.empty(); }),
                    positions.end());
}

std::optional<player_state::place> player_state::tracks_for(std::string const& media,
                                                            std::string const& languages) const {
    // The media's own record comes first, but only while its languages are unchanged; with other
    // tracks in the file, the old choice may point at the wrong one.
    for (auto const& kept : positions)
        if (kept.media == media && kept.languages == languages && !languages.empty()) return kept;
    // Another episode: only where the languages say something, not for tracks without any.
    bool named = std::any_of(languages.begin(), languages.end(),
                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    if (!named) return std::nullopt;
    // The list runs latest first, so the first match is the most recent choice made among the same
    // languages.
    for (auto const& kept : positions)
        if (kept.languages == languages) return kept;
    return std::nullopt;
}

void player_state::chose_tracks(std::string const& media, std::string const& languages, track_choice const& audio,
                                std::optional<track_choice> const& subtitles) {
    // Each goes into a word of the file: what would not read back is not kept.
    std::optional<track_choice> readAudio, readSubtitles;
    // The languages are one field between spaces in the file, so a space or control character in
    // them would shift the fields after it.
    bool words = !languages.empty() && std::all_of(languages.begin(), languages.end(),
                                                   [](char c) { return std::isgraph(static_cast<unsigned char>(c)); });
    // Each choice is written as a word and read back, and must come out equal. Audio can't be
    // "off", because read() rejects a file that says so.
    if (!words || audio.none || !parse_choice(word_of(audio), readAudio) || readAudio != audio ||
        !parse_choice(word_of(subtitles), readSubtitles) || readSubtitles != subtitles)
        return;
    if (auto* record = record_of(positions, media)) {
        record->languages = languages;
        record->audio = audio;
        record->subtitles = subtitles;
    }
}

std::filesystem::path player_state::default_file() {
    char const* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    // A relative XDG_STATE_HOME is ignored, as it would depend on the folder the player was
    // started in. With HOME at /home/user the fallback gives
    // /home/user/.local/state/tavolinquester/state.
    if (state && *state && std::filesystem::path{state}.is_absolute()) {
        base = state;
    } else {
        char const* home = std::getenv("HOME");
        base = std::filesystem::path{home && *home ? home : "/tmp"} / ".local" / "state";
    }
    return base / "tavolinquester" / "state";
}

player_state player_state::read(std::filesystem::path const& file) {
    player_state state;
    std::ifstream in{file, std::ios::binary};
    if (!in) return state;
    // Filled line by line while state keeps the defaults, so an early return can't hand out a mix
    // of the two. The list of recent addresses is emptied so that entries of a fresh state don't
    // join those of the file.
    player_state read;
    read.recent.clear();
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (line.size() > longest_line) return state;
        if (first && line != header) return state;  // not a file of ours: the defaults stand
        first = false;
        // This also passes over the header, which begins with # and has just been checked.
        if (line.empty() || line.front() == '#') continue;
        auto space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string{} : line.substr(space + 1);
        if (key == "volume") {
            // Written as a negated range so that a NaN, for which each comparison is false, is
            // refused as well.
            if (!parse(rest, read.volume) || !(read.volume >= 0 && read.volume <= 1)) return state;
        } else if (key == "muted") {
            int muted = 0;
            if (!parse(rest, muted) || (muted != 0 && muted != 1)) return state;
            read.muted = muted == 1;
        } else if (key == "even-loudness") {
            int even = 0;
            if (!parse(rest, even) || (even != 0 && even != 1)) return state;
            read.even_loudness = even == 1;
        } else if (key == "window") {
            std::istringstream fields{rest};
            int maximized = 0;
            if (!(fields >> read.width >> read.height >> maximized) || !(fields >> std::ws).eof() || read.width < 1 ||
                read.height < 1 || read.width > 100000 || read.height > 100000 || (maximized != 0 && maximized != 1))
                return state;
            read.maximized = maximized == 1;
        } else if (key == "recent") {
            // An address that can't be kept is skipped and does not spoil the file. Those past the
            // limit are the oldest, as the latest come first.
            if (keepable(rest) && read.recent.size() < most_recent) read.recent.push_back(rest);
        } else if (key == "position") {
            auto gap = rest.find(' ');
            std::int64_t position = 0;
            // The number ends at the first space and the rest is the media, spaces included:
            // "5000000 /music/a b.ogg" gives 5000000 and "/music/a b.ogg".
            if (gap == std::string::npos || !parse(rest.substr(0, gap), position) || position < 0) return state;
            if (auto* record = read_record(read.positions, rest.substr(gap + 1))) record->position = position;
        } else if (key == "sound-delay") {
            // sound-delay MICROSECONDS DEVICE: a delay beyond the bound is held to it
            auto gap = rest.find(' ');
            std::int64_t delay = 0;
            if (gap == std::string::npos || !parse(rest.substr(0, gap), delay) || !keepable(rest.substr(gap + 1)))
                return state;
            std::string device = rest.substr(gap + 1);
            // The first line for a device wins over later ones. An entry whose delay is 0 is taken
            // out again, so the list holds no zeros here either.
            if (read.sound_delay_of(device) == 0 && read.soundDelays.size() < most_devices) {
                read.soundDelays.push_back({device, media::sync_offsets::bounded(delay)});
                if (read.soundDelays.back().delay == 0) read.soundDelays.pop_back();
            }
        } else if (key == "tracks") {
            // tracks LANGUAGES AUDIO SUBTITLES MEDIA
            std::istringstream fields{rest};
            std::string languages, audio, subtitles;
            // Exactly one space is taken after the third word, so the media that follows is read
            // as it was written, with spaces of its own.
            if (!(fields >> languages >> audio >> subtitles) || fields.get() != ' ') return state;
            std::string media;
            std::getline(fields, media);
            std::optional<track_choice> audioChoice, subtitleChoice;
            // Subtitles may be "-" for no choice, but a tracks line without a real audio choice is
            // malformed.
            if (!parse_choice(audio, audioChoice) || !parse_choice(subtitles, subtitleChoice) || !audioChoice ||
                audioChoice->none)
                return state;
            if (auto* record = read_record(read.positions, media)) {
                record->languages = languages;
                record->audio = audioChoice;
                record->subtitles = subtitleChoice;
            }
        }
        // A key of a later version is left alone.
    }
    // An empty file never clears first, and a read error ends the loop without reaching the end of
    // the file; both give the defaults.
    if (first || !in.eof()) return state;
    return read;
}

bool player_state::write(std::filesystem::path const& file) const {
    std::ostringstream out;
    out << header << '\n';
    out << "volume " << volume << '\n';
    out << "muted " << (muted ? 1 : 0) << '\n';
    out << "even-loudness " << (even_loudness ? 1 : 0) << '\n';
    out << "window " << width << ' ' << height << ' ' << (maximized ? 1 : 0) << '\n';
    for (auto const& address : recent) out << "recent " << address << '\n';
    for (auto const& kept : soundDelays) out << "sound-delay " << kept.delay << ' ' << kept.device << '\n';
    for (auto const& kept : positions) {
        if (kept.position) out << "position " << *kept.position << ' ' << kept.media << '\n';
        if (!kept.languages.empty() && kept.audio)
            out << "tracks " << kept.languages << ' ' << word_of(kept.audio) << ' ' << word_of(kept.subtitles) << ' '
                << kept.media << '\n';
    }
    std::string text = out.str();

    std::error_code failure;
    // A failure here needs no check of its own: without the folder, the open below fails and
    // reports it.
    std::filesystem::create_directories(file.parent_path(), failure);
    std::filesystem::path partial = file;
    // The text goes to a file beside the real one, such as state.new for state. In the same
    // folder, the rename can replace the old file in one step, and readers see either the old
    // state or the new.
    partial += ".new";
    // O_TRUNC clears what an interrupted write may have left, and a newly created file can be read
    // by its owner only.
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        // A write may take fewer bytes than it is given: of 1000 bytes, 600 may go first and 400
        // in the next round. An interrupted call is repeated from the same place; other errors end
        // the loop.
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            written = errno == EINTR;
            continue;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The data reaches the disk before the rename, so a crash can't leave the real name on a file
    // whose contents were never stored.
    written = written && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed.
    written = ::close(fd) == 0 && written;
    // The rename is tried only after everything succeeded; on failure the previous state file
    // stays as it was and the partial one is removed.
    if (!written || ::rename(partial.c_str(), file.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::desktop
