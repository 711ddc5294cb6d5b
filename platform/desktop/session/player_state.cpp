#include "platform/desktop/session/player_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/desktop/session/subtitle_file_name.h"

namespace platform::desktop {

namespace {

constexpr char header[] = "# Tavolinquester's state: written by the player when it changes, read when it starts.";
constexpr std::size_t longest_line = 8192;

// An address goes on one line of its own: one with a control character in it is not kept.
bool keepable(std::string const& text) {
    return !text.empty() && text.size() < longest_line &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

template <typename Number>
bool parse(std::string const& text, Number& value) {
    std::istringstream in{text};
    in >> value;
    return in && (in >> std::ws).eof();
}

}  // namespace

void player_state::entered(std::string const& address) {
    // A subtitle file goes to a video, never opens on its own: it is nothing to offer again.
    if (!keepable(address) || is_subtitle_file_name(address)) return;
    recent.erase(std::remove(recent.begin(), recent.end(), address), recent.end());
    recent.insert(recent.begin(), address);
    if (recent.size() > most_recent) recent.resize(most_recent);
}

std::optional<std::int64_t> player_state::position_of(std::string const& media) const {
    for (auto const& kept : positions)
        if (kept.media == media) return kept.position;
    return std::nullopt;
}

void player_state::left_at(std::string const& media, std::int64_t position) {
    if (!keepable(media)) return;
    forget_position(media);
    positions.insert(positions.begin(), place{media, std::max<std::int64_t>(0, position)});
    if (positions.size() > most_positions) positions.resize(most_positions);
}

void player_state::forget_position(std::string const& media) {
    positions.erase(
        std::remove_if(positions.begin(), positions.end(), [&](place const& kept) { return kept.media == media; }),
        positions.end());
}

std::filesystem::path player_state::default_file() {
    char const* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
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
    player_state read;
    read.recent.clear();
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (line.size() > longest_line) return state;
        if (first && line != header) return state;  // not a file of ours: the defaults stand
        first = false;
        if (line.empty() || line.front() == '#') continue;
        auto space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string{} : line.substr(space + 1);
        if (key == "volume") {
            if (!parse(rest, read.volume) || !(read.volume >= 0 && read.volume <= 1)) return state;
        } else if (key == "muted") {
            int muted = 0;
            if (!parse(rest, muted) || (muted != 0 && muted != 1)) return state;
            read.muted = muted == 1;
        } else if (key == "window") {
            std::istringstream fields{rest};
            int maximized = 0;
            if (!(fields >> read.width >> read.height >> maximized) || !(fields >> std::ws).eof() || read.width < 1 ||
                read.height < 1 || read.width > 100000 || read.height > 100000 || (maximized != 0 && maximized != 1))
                return state;
            read.maximized = maximized == 1;
        } else if (key == "recent") {
            if (keepable(rest) && read.recent.size() < most_recent) read.recent.push_back(rest);
        } else if (key == "position") {
            auto gap = rest.find(' ');
            std::int64_t position = 0;
            if (gap == std::string::npos || !parse(rest.substr(0, gap), position) || position < 0) return state;
            std::string media = rest.substr(gap + 1);
            if (keepable(media) && read.positions.size() < most_positions) read.positions.push_back({media, position});
        }
        // A key of a later version is left alone.
    }
    if (first || !in.eof()) return state;
    return read;
}

bool player_state::write(std::filesystem::path const& file) const {
    std::ostringstream out;
    out << header << '\n';
    out << "volume " << volume << '\n';
    out << "muted " << (muted ? 1 : 0) << '\n';
    out << "window " << width << ' ' << height << ' ' << (maximized ? 1 : 0) << '\n';
    for (auto const& address : recent) out << "recent " << address << '\n';
    for (auto const& kept : positions) out << "position " << kept.position << ' ' << kept.media << '\n';
    std::string text = out.str();

    std::error_code failure;
    std::filesystem::create_directories(file.parent_path(), failure);
    std::filesystem::path partial = file;
    partial += ".new";
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            written = errno == EINTR;
            continue;
        }
        done += static_cast<std::size_t>(wrote);
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(partial.c_str(), file.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::desktop
