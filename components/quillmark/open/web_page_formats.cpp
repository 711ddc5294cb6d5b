/*
 * Turns the JSON that yt-dlp prints into the media to open and the addresses to queue.
 * read_web_page_answer parses the text and runs chosen_format on a single video, or on the
 * resolved entries of a playlist; media_of then copies what libav needs out of the chosen format.
 * Fields are read through text_of and number_of, where a missing or mistyped value becomes an
 * empty string or 0, so an odd field costs a format or an entry and not the whole answer. Format
 * pointers point into the parsed document, which has to outlive them.
 */
#include "components/quillmark/open/web_page_formats.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/foundation/text.h"

namespace quillmark {

namespace {

using json = nlohmann::json;

std::string text_of(json const& object, char const* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

// A missing, null or non-numeric field gives 0, which callers take as "not known".
double number_of(json const& object, char const* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

// Codec fields often carry a profile after the name, so prefixes are compared: "avc1.64001F"
// matches "avc1".
bool starts_with_any(std::string const& text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) { return text.starts_with(prefix); });
}

// What a format's codec field says: yt-dlp writes "none" for a stream the file lacks, and nothing
// (or null) when it does not know.
enum class stream { absent, unknown, playable, unplayable };

stream video_of(json const& format) {
    std::string codec = text_of(format, "vcodec");
    if (codec == "none") return stream::absent;
    if (codec.empty()) return stream::unknown;
    return starts_with_any(codec, {"avc1", "avc3", "h264", "hev1", "hvc1", "h265", "hevc", "vp9", "vp09", "av01", "av1"})
               ? stream::playable
               : stream::unplayable;
}

stream audio_of(json const& format) {
    std::string codec = text_of(format, "acodec");
    if (codec == "none") return stream::absent;
    if (codec.empty()) return stream::unknown;
    return starts_with_any(codec, {"mp4a", "aac", "opus", "vorbis", "mp3"}) ? stream::playable : stream::unplayable;
}

// Over http(s) as a whole file: libav reads it as it reads any address.
bool reachable(json const& format) {
    std::string url = text_of(format, "url");
    if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
    // An http address alone is not enough: a segmented stream ("m3u8_native", say) also has one,
    // but it names a manifest. A format without a protocol is judged by its address.
    std::string protocol = text_of(format, "protocol");
    return protocol.empty() || protocol == "http" || protocol == "https";
}

bool in_container(json const& format, bool sound_only) {
    std::string ext = text_of(format, "ext");
    if (sound_only) return ext == "m4a" || ext == "mp3" || ext == "ogg" || ext == "opus" || ext == "webm";
    return ext == "mp4" || ext == "webm" || ext == "mkv";
}

std::string headers_of(json const& format, json const& info) {
    json const* headers = nullptr;
    // The format's own headers are looked at first and win as a whole; the two sets are not
    // merged.
    for (json const* where : {&format, &info})
        if (auto found = where->find("http_headers"); !headers && found != where->end() && found->is_object())
            headers = &*found;
    std::string text;
    if (!headers) return text;
    for (auto const& [name, value] : headers->items()) {
        if (!value.is_string()) continue;
        std::string line = value.get<std::string>();
        // A header cannot hold a line break: one that does would add headers of its own.
        if (name.find_first_of("\r\n:") != std::string::npos || line.find_first_of("\r\n") != std::string::npos)
            continue;
        text += name + ": " + line + "\r\n";
    }
    return text;
}

// yt-dlp writes a file's cookies as one "name=value; Domain=...; Path=/; name2=value2; ..." text;
// libav takes one Set-Cookie value a line.
std::string cookies_of(json const& format, json const& info) {
    std::string cookies = text_of(format, "cookies");
    if (cookies.empty()) cookies = text_of(info, "cookies");
    std::string lines;
    std::size_t at = 0;
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        // The last part has no semicolon after it; taking the end of the text puts `at` past the
        // size, which ends the loop.
        if (end == std::string::npos) end = cookies.size();
        std::string part = cookies.substr(at, end - at);
        at = end + 1;
        // For a part of spaces only, find_first_not_of gives npos and the erase empties it, so the
        // check below drops it.
        part.erase(0, part.find_first_not_of(' '));
        if (part.empty() || part.find_first_of("\r\n") != std::string::npos) continue;
        std::string name = platform::foundation::ascii_lowercase(part.substr(0, part.find('=')));
        bool attribute = name == "domain" || name == "path" || name == "expires" || name == "max-age" ||
                         name == "secure" || name == "httponly" || name == "samesite";
        // A part that is not a known attribute starts a new cookie: "a=1; Path=/; b=2" becomes
        // "a=1; Path=/", a line break, then "b=2".
        if (!attribute && !lines.empty()) lines += '\n';
        lines += (attribute ? "; " : "") + part;
    }
    return lines;
}

// The format to play, or null.
json const* chosen_format(json const& info, int most_height) {
    std::vector<json const*> formats;
    if (auto found = info.find("formats"); found != info.end() && found->is_array())
        for (auto const& format : *found)
            if (format.is_object()) formats.push_back(&format);
    // An answer without usable formats may describe its one file itself, with the url at the top
    // level; it is then judged like any format.
    if (formats.empty() && info.contains("url")) formats.push_back(&info);

    json const* best = nullptr;
    double best_height = 0, best_rate = 0;
    bool best_fits = false;
    // Counted over all formats, even those rejected below: a page whose picture comes only in
    // separate files is no sound-only page, and yields nothing instead of its sound alone. An
    // unknown video codec counts as picture too.
    bool sound_only_page = std::none_of(formats.begin(), formats.end(),
                                        [](json const* format) { return video_of(*format) != stream::absent; });
    // With most_height 1080, heights 720, 1080 and 2160 give 1080; 1440 and 2160 alone give 1440,
    // the least tall. An unknown height beats one that is too tall but loses to a known one that
    // fits.
    for (json const* format : formats) {
        stream video = video_of(*format), audio = audio_of(*format);
        if (!reachable(*format) || video == stream::unplayable || audio == stream::unplayable) continue;
        // Only a stream known to be absent rules a format out; an unknown codec is given the
        // benefit of the doubt.
        if (sound_only_page ? audio == stream::absent : (video == stream::absent || audio == stream::absent))
            continue;
        if (!in_container(*format, sound_only_page)) continue;
        double height = number_of(*format, "height");
        double rate = number_of(*format, "tbr");
        bool fits = height <= most_height;  // an unknown height (0) is taken to fit
        // Later formats are yt-dlp's better ones: on a tie the later one wins.
        bool better = !best || (fits && !best_fits) ||
                      (fits == best_fits && (fits ? height > best_height || (height == best_height && rate >= best_rate)
                                                  : height < best_height || (height == best_height && rate >= best_rate)));
        if (!better) continue;
        best = format;
        best_height = height;
        best_rate = rate;
        best_fits = fits;
    }
    return best;
}

// Such an entry is a reference yt-dlp has not resolved: its url is a page to ask about, not media.
bool page_only(json const& entry) {
    std::string type = text_of(entry, "_type");
    return type == "url" || type == "url_transparent";
}

// Where a playlist's entry opens again: its own page, or the media itself when it has no page of
// its own (the videos of one page share the page's address).
std::string entry_address(json const& entry, json const& format, std::string const& playlist_page) {
    std::string page = text_of(entry, "webpage_url");
    return page.empty() || page == playlist_page ? text_of(format, "url") : page;
}

web_page_media media_of(json const& info, json const& format) {
    web_page_media media;
    media.url = text_of(format, "url");
    media.headers = headers_of(format, info);
    media.cookies = cookies_of(format, info);
    media.title = text_of(info, "title");
    double seconds = number_of(info, "duration");
    // Seconds become microseconds, 12.5 giving 12500000. The upper bound keeps the product far
    // inside 64 bits; a value outside the range leaves 0, not known.
    if (seconds > 0 && seconds < 1e9) media.duration = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    return media;
}

}  // namespace

web_page_answer read_web_page_answer(std::string_view text, int most_height) {
    // With exceptions turned off, bad JSON comes back as a discarded value, so one check covers
    // both kinds of unusable text.
    json info = json::parse(text, nullptr, false);
    if (info.is_discarded() || !info.is_object()) throw std::invalid_argument{"yt-dlp's answer is not a JSON object"};
    web_page_answer answer;
    if (text_of(info, "_type") != "playlist") {
        // When no format suits, media stays empty and the caller gets an answer without media, not
        // an exception.
        if (json const* format = chosen_format(info, most_height)) answer.media = media_of(info, *format);
        return answer;
    }
    auto entries = info.find("entries");
    if (entries == info.end() || !entries->is_array()) return answer;
    std::string const playlist_page = text_of(info, "webpage_url");
    // Only the entries the player can play are kept, so that the first of them is the one that plays.
    for (auto const& entry : *entries) {
        if (!entry.is_object()) continue;
        if (page_only(entry)) {
            std::string page = text_of(entry, "url");
            if (page.empty()) continue;
            answer.entries.push_back(page);
            // At most one of media and first_entry_page is set, by the first entry kept, so it
            // always belongs to entries.front().
            if (!answer.media && answer.first_entry_page.empty()) answer.first_entry_page = page;
        } else if (json const* format = chosen_format(entry, most_height)) {
            answer.entries.push_back(entry_address(entry, *format, playlist_page));
            if (answer.media || !answer.first_entry_page.empty()) continue;
            answer.media = media_of(entry, *format);
            // An untitled entry takes the playlist's title.
            if (answer.media->title.empty()) answer.media->title = text_of(info, "title");
        }
    }
    return answer;
}

}  // namespace quillmark
