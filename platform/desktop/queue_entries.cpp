/*
 * Turns one address into the entries a queue plays. queue_entries tells the cases apart: a folder
 * gives its media files in natural order, a local M3U or PLS playlist gives the entries written in
 * it, and everything else is passed on as the single entry it is. Playlist lines go through
 * add_entry, which sorts them into usable entries and broken ones, kept as written. Nothing is
 * expanded twice: a playlist or folder named inside a playlist stays one entry.
 */
#include "platform/desktop/queue_entries.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/text.h"

namespace platform::desktop {

namespace {

namespace fs = std::filesystem;

// std::tolower is undefined for negative values, which the bytes of non-ASCII text can be where
// char is signed; hence the cast.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Only the text is lowercased, so the ending must be passed in lower case: "Song.MP3" ends with
// ".mp3", but nothing ends with ".MP3".
bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && foundation::ascii_lowercase(text.substr(text.size() - end.size())) == end;
}

// "scheme:" as addresses begin; a Windows-like "C:" is too short to be one.
bool has_scheme(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}


std::string read_file(fs::path const& path) {
    // A file that cannot be opened reads as empty text, and its playlist then yields neither
    // entries nor broken lines.
    std::ifstream file{path, std::ios::binary};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(std::string const& text) {
    std::vector<std::string> lines;
    std::istringstream stream{text};
    for (std::string line; std::getline(stream, line);) {
        std::string_view kept = foundation::trimmed(line);
        // Only the first line can carry the mark. Left in place, it would hide the "#" of
        // "#EXTM3U", and the line would be taken for an entry.
        if (lines.empty() && kept.substr(0, 3) == "\xEF\xBB\xBF") kept.remove_prefix(3);  // a byte-order mark
        lines.emplace_back(kept);
    }
    return lines;
}

// One entry of a playlist as the queue takes it: an address as written, a path against the
// playlist's folder. Empty when it names nothing usable: not text, or a local file not there.
std::string entry_of(std::string const& written, fs::path const& folder) {
    if (!g_utf8_validate(written.data(), static_cast<gssize>(written.size()), nullptr)) return {};
    // Bytes of multi-byte UTF-8 characters are 0x80 or higher, so this refuses control characters
    // only.
    if (std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return {};
    std::string path = local_path(written);
    // An address without a local path is kept as written, with no check that it exists. An empty
    // entry, as from "File1=", has no scheme and is refused.
    if (path.empty()) return has_scheme(written) ? written : std::string{};
    fs::path entry{path};
    if (entry.is_relative()) entry = folder / entry;
    std::error_code failed;
    if (!fs::exists(entry, failed)) return {};
    // Normalised as text, without following links: "../a.mp3" in a playlist in /music/lists
    // becomes /music/a.mp3.
    return entry.lexically_normal().string();
}

void add_entry(queue_entries_found& found, std::string const& written, fs::path const& folder) {
    std::string entry = entry_of(written, folder);
    if (entry.empty())
        found.broken.push_back(written);
    else
        found.entries.push_back(std::move(entry));
}

// An M3U playlist: one entry a line; "#" lines (#EXTM3U, #EXTINF) are comments.
void read_m3u(std::vector<std::string> const& lines, fs::path const& folder, queue_entries_found& found) {
    for (auto const& line : lines)
        if (!line.empty() && line.front() != '#') add_entry(found, line, folder);
}

// A PLS playlist: "FileN=" lines are the entries; the section, "TitleN=", "LengthN=",
// "NumberOfEntries=", "Version=" and ";" comments are not.
void read_pls(std::vector<std::string> const& lines, fs::path const& folder, queue_entries_found& found) {
    for (auto const& line : lines) {
        if (line.empty() || line.front() == ';' || line.front() == '[') continue;
        std::size_t equals = line.find('=');
        // Without "=" the key is the whole line, which ends up among the broken ones.
        // "File12=a.mp3" gives the key "file12", whose rest after "file" is all digits, so "a.mp3"
        // is an entry; "Filename=a.mp3" fails that test and is broken.
        std::string key = foundation::ascii_lowercase(line.substr(0, equals));
        if (equals != std::string::npos && key.size() > 4 && key.substr(0, 4) == "file" &&
            std::all_of(key.begin() + 4, key.end(), digit)) {
            add_entry(found, std::string{foundation::trimmed(line.substr(equals + 1))}, folder);
        } else if (equals == std::string::npos ||
                   !(key.starts_with("title") || key.starts_with("length") || key == "numberofentries" ||
                     key == "version")) {
            found.broken.push_back(line);
        }
    }
}

std::vector<std::string> media_files(fs::path const& folder) {
    std::vector<std::string> names;
    std::error_code failed;
    // Subfolders are not entered. A folder that cannot be opened gives an iterator already at its
    // end, and so an empty list.
    for (auto const& item : fs::directory_iterator{folder, fs::directory_options::skip_permission_denied, failed}) {
        std::error_code ignored;
        std::string name = item.path().filename().string();
        if (item.is_regular_file(ignored) && name.front() != '.' && has_media_suffix(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](auto const& a, auto const& b) { return natural_less(a, b); });
    std::vector<std::string> paths;
    for (auto const& name : names) paths.push_back((folder / name).lexically_normal().string());
    return paths;
}

}  // namespace

std::string local_path(std::string const& address) {
    if (!has_scheme(address)) return address;
    if (foundation::ascii_lowercase(address.substr(0, 7)) != "file://") return {};
    gchar* path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    if (!path) return {};
    std::string result{path};
    g_free(path);
    return result;
}

// Compares letters without regard to case and runs of digits by their value. "track2" comes before
// "track10": the letters match, then 2 has one significant digit and 10 has two.
bool natural_less(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t start_a = i, start_b = j;
            while (i < a.size() && digit(a[i])) ++i;
            while (j < b.size() && digit(b[j])) ++j;
            std::string_view number_a = a.substr(start_a, i - start_a), number_b = b.substr(start_b, j - start_b);
            // Numbers stay text, so a long run of digits cannot overflow. "007" becomes "7" and
            // "000" becomes empty, which puts zero below every other number; at equal length, text
            // order is number order.
            auto significant = [](std::string_view n) {
                std::size_t first = n.find_first_not_of('0');
                return first == std::string_view::npos ? std::string_view{} : n.substr(first);
            };
            auto value_a = significant(number_a), value_b = significant(number_b);
            if (value_a.size() != value_b.size()) return value_a.size() < value_b.size();
            if (value_a != value_b) return value_a < value_b;
            if (number_a.size() != number_b.size()) return number_a.size() < number_b.size();  // "1" before "01"
            // Both indexes already stand behind their digits, so the loop moves on.
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return x < y;
        ++i, ++j;
    }
    // At least one name is used up here; the one with nothing left comes first, as "ab" before
    // "abc".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // only case tells them apart: keep an order all the same
}

bool has_media_suffix(std::string_view name) {
    static constexpr std::array<std::string_view, 31> suffixes{
        ".3gp", ".aac",  ".ac3", ".aiff", ".avi", ".flac", ".flv", ".m2ts", ".m4a", ".m4v", ".mka",
        ".mkv", ".mov",  ".mp2", ".mp3",  ".mp4", ".mpeg", ".mpg", ".mts",  ".oga", ".ogg", ".ogv",
        ".opus", ".ts",  ".wav", ".weba", ".webm", ".wma", ".wmv", ".wv",   ".y4m"};
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view end) { return ends_with(name, end); });
}

queue_entries_found queue_entries(std::string const& address) {
    queue_entries_found found;
    std::string path = local_path(address);
    std::error_code failed;
    if (!path.empty() && fs::is_directory(path, failed)) {
        found.entries = media_files(fs::path{path});
        return found;
    }
    bool m3u = ends_with(path, ".m3u") || ends_with(path, ".m3u8");
    bool pls = ends_with(path, ".pls");
    // A playlist that is not a regular file on disk is also passed on unchanged, as is a remote
    // one, whose local path is empty.
    if (path.empty() || (!m3u && !pls) || !fs::is_regular_file(path, failed)) {
        found.entries.push_back(address);
        return found;
    }
    std::string text = read_file(path);
    // An HLS playlist is media: the source opens it, as when it is typed.
    if (m3u && text.find("#EXT-X-") != std::string::npos) {
        found.entries.push_back(address);
        return found;
    }
    // Made absolute first, so that entries of a playlist opened by a relative path do not depend
    // on the working directory later.
    fs::path folder = fs::absolute(fs::path{path}, failed).parent_path();
    auto lines = lines_of(text);
    if (m3u)
        read_m3u(lines, folder, found);
    else
        read_pls(lines, folder, found);
    return found;
}

}  // namespace platform::desktop
