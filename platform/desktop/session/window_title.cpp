#include "platform/desktop/session/window_title.h"

#include <filesystem>

namespace platform::desktop {

namespace {

// "https://example.com:8080/live/index.m3u8" names example.com:8080; "/srv/films/clip.mp4" and
// "clip.mp4" name clip.mp4.
std::string short_name(std::string const& name) {
    if (auto scheme = name.find("://"); scheme != std::string::npos) {
        std::string rest = name.substr(scheme + 3);
        rest = rest.substr(0, rest.find_first_of("/?#"));
        if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
        return rest.empty() ? name : rest;
    }
    std::string file = std::filesystem::path{name}.filename().string();
    return file.empty() ? name : file;
}

}  // namespace

std::string window_title(media::MediaElementState state, media::MediaDescription const& description) {
    using media::MediaElementState;
    bool open = state == MediaElementState::Playing || state == MediaElementState::Paused ||
                state == MediaElementState::Buffering || state == MediaElementState::Stopped;
    std::string media =
        description.title.empty() ? short_name(description.name.to_utf8()) : description.title.to_utf8();
    if (!open || media.empty()) return player_name;
    return media + " \u2014 " + player_name;
}

}  // namespace platform::desktop
