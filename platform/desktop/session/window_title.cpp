/*
 * Builds the window's title from the media's state, description and position. window_title takes
 * the name from media_title, which prefers the title tag and otherwise shortens the name with
 * short_name; for an address, the last part of the path then goes through percent_decoded. Where
 * shortening or decoding yields nothing usable, the text it started from is used instead.
 */
#include "platform/desktop/session/window_title.h"

#include <glib.h>

#include <filesystem>

#include "platform/media/chapter_steps.h"

namespace platform::desktop {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool valid_utf8(std::string const& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// "%20" and the like as the characters they stand for; the text as written where that would give
// a control character or no UTF-8, so the title never shows worse than the address.
std::string percent_decoded(std::string const& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = 0, low = 0;
        // The length is tested before the digits are read, so a cut-off "%2" at the end is copied
        // as written, as is "%zz".
        if (text[i] == '%' && i + 2 < text.size() && (high = hex_digit(text[i + 1])) >= 0 &&
            (low = hex_digit(text[i + 2])) >= 0) {
            auto byte = static_cast<unsigned char>(high * 16 + low);
            // One such byte gives up the whole decoding: "a%20b%0A" comes back unchanged, its
            // "%20" included.
            if (byte < 0x20 || byte == 0x7f) return text;
            decoded += static_cast<char>(byte);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    // Checked once at the end, since one character may span several escapes: "%C3%A9" is valid
    // only as a pair.
    return valid_utf8(decoded) ? decoded : text;
}

// "https://example.com/films/my%20clip.mp4?t=1" names "my clip.mp4", "https://example.com:8080/"
// names example.com:8080; "/srv/films/clip.mp4" and "clip.mp4" name clip.mp4.
std::string short_name(std::string const& name) {
    if (auto scheme = name.find("://"); scheme != std::string::npos) {
        std::string rest = name.substr(scheme + 3);
        // Cut before the slash is looked for, so a "/" inside a query is not taken for the path.
        rest = rest.substr(0, rest.find_first_of("?#"));
        auto slash = rest.find('/');
        std::string host = rest.substr(0, slash);
        if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
        std::string path = slash == std::string::npos ? std::string{} : rest.substr(slash);
        while (!path.empty() && path.back() == '/') path.pop_back();
        // Trailing slashes are gone by now, so "/films/" gives "films", while "/" alone leaves the
        // path empty and the host is used.
        if (std::string last = path.substr(path.rfind('/') + 1); !last.empty() && !path.empty())
            return percent_decoded(last);
        return host.empty() ? name : host;
    }
    std::string file = std::filesystem::path{name}.filename().string();
    return file.empty() ? name : file;
}

}  // namespace

std::string media_title(media::MediaDescription const& description) {
    return description.title.empty() ? short_name(description.name.to_utf8()) : description.title.to_utf8();
}

std::string window_title(media::MediaElementState state, media::MediaDescription const& description,
                         std::int64_t position) {
    using media::MediaElementState;
    bool open = state == MediaElementState::Playing || state == MediaElementState::Paused ||
                state == MediaElementState::Buffering || state == MediaElementState::Stopped;
    std::string media = media_title(description);
    if (!open || media.empty()) return player_name;
    std::string title = media + " \u2014 " + player_name;
    // A negative chapter means none applies, so the index below is never negative; an untitled
    // chapter leaves the title without a prefix.
    if (int chapter = media::chapter_at(description.chapters, position); chapter >= 0)
        if (auto const& named = description.chapters[static_cast<std::size_t>(chapter)].title; !named.empty())
            title = named.to_utf8() + " \u2014 " + title;
    return title;
}

}  // namespace platform::desktop
