#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The media yt-dlp found on a web page, as the player opens it.
struct web_page_media {
    std::string url;      // the media's own address
    std::string headers;  // for libav's "headers" option: "Name: value\r\n" lines
    std::string cookies;  // for libav's "cookies" option: one Set-Cookie value a line
    std::string title;
    std::int64_t duration = 0;  // microseconds; 0 when yt-dlp did not say
};

// What one answer of yt-dlp (its -J JSON) holds.
struct web_page_answer {
    // The media to open, when the answer names one the player plays.
    std::optional<web_page_media> media;
    // A playlist's entries in order (empty for a single video): each by its own page's address, or
    // by its media's where it has none of its own. Entries yt-dlp resolved but the player cannot
    // play are left out, so the first is the one that plays. A play queue can take them as they
    // are: each opens like anything typed.
    std::vector<std::string> entries;
    // A playlist whose first entry is only a page address: that page is asked for its media next.
    std::string first_entry_page;
};

// The format the player plays best from an answer: one file with both picture and sound, in a
// container (mp4, webm, mkv) and codecs (H.264, HEVC, VP9, AV1; AAC, Opus, Vorbis, MP3) the player
// decodes, the tallest no taller than `most_height`, else the least tall; a page with sound only
// gives its sound. The player does not join separate picture and sound files. Throws
// std::invalid_argument when the text is not the JSON yt-dlp writes.
web_page_answer read_web_page_answer(std::string_view json, int most_height);

}  // namespace quillmark
