/*
 * Decides whether an address leads to an HTML page instead of media, and has yt-dlp find the media
 * behind such a page. The check opens the address through libav and looks at the announced type,
 * then at the first bytes. Resolving runs yt-dlp as a child process, turns each way it can fail
 * into an error with a translated sentence, and hands its JSON to the answer reader together with
 * the wanted picture height. When the answer is a playlist without media of its own, its first
 * page is asked about in a second run.
 */
#include "components/quillmark/open/web_page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/open/child_process.h"
#include "components/quillmark/open/interrupt.h"
#include "components/quillmark/open/open_options.h"
#include "platform/foundation/screen.h"
#include "platform/foundation/text.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translated;
using platform::foundation::translated_with;

constexpr hresult E_UNSUPPORTED_MEDIA = static_cast<hresult>(0xC00D36C4);  // MF_E_UNSUPPORTED_BYTESTREAM_TYPE
constexpr hresult E_TIMEOUT = static_cast<hresult>(0x800705B4);            // ERROR_TIMEOUT

constexpr std::chrono::milliseconds default_time_limit{20'000};
constexpr int default_height = 1080;
// A page's JSON is some kilobytes per format; a long playlist's is larger, but never this large.
constexpr std::size_t most_answer = 32 * 1024 * 1024;
// What a web page looks for in its first bytes.
constexpr int sniffed_bytes = 512;


// Compares only the start, because the type may carry parameters, as in "text/html;
// charset=utf-8".
bool html_type(std::string const& type) {
    std::string lower = platform::foundation::ascii_lowercase(type);
    return lower.starts_with("text/html") || lower.starts_with("application/xhtml");
}

bool html_start(std::string_view bytes) {
    std::string lower = platform::foundation::ascii_lowercase(bytes);
    // The set holds the three bytes of a UTF-8 byte order mark besides white space, so a page that
    // begins with either is still recognized.
    std::size_t first = lower.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos) return false;
    std::string_view start = std::string_view{lower}.substr(first);
    if (start.starts_with("<!doctype html") || start.starts_with("<html") || start.starts_with("<head")) return true;
    // XHTML: an XML declaration, then the html element.
    return start.starts_with("<?xml") && lower.find("<html") != std::string::npos;
}

std::optional<std::string> option(open_options const& options, char const* key) { return options.value(key); }

// The option is in microseconds and the result in milliseconds: "2500000" gives 2500 ms. Anything
// under a millisecond is raised to 1 ms, since the division would make it 0. Text that is not
// entirely a positive whole number leaves the default of 20 seconds.
std::chrono::milliseconds time_limit(open_options const& options) {
    auto text = option(options, "web_page_timeout");
    if (!text) return default_time_limit;
    std::int64_t microseconds = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), microseconds);
    if (error != std::errc{} || end != text->data() + text->size() || microseconds <= 0) return default_time_limit;
    return std::chrono::milliseconds{std::max<std::int64_t>(1, microseconds / 1000)};
}

// The tallest picture wanted: as the options say, else the screen's height, else 1080 lines.
int most_height(open_options const& options) {
    int fallback = platform::foundation::tallest_screen().value_or(default_height);
    auto text = option(options, "web_page_height");
    int height = 0;
    if (!text) return fallback;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), height);
    // A height counts only when the whole text is a positive number: "720" is taken, while "720p"
    // and "0" fall back to the screen's height.
    return error == std::errc{} && end == text->data() + text->size() && height > 0 ? height : fallback;
}

// yt-dlp's reason, in one line: its last "ERROR:" line.
std::string last_error_line(std::string const& errors) {
    std::string found;
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t end = errors.find('\n', at);
        if (end == std::string::npos) end = errors.size();
        std::string_view line{errors.data() + at, end - at};
        at = end + 1;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        // A line of nothing but blanks was skipped above, so a last visible character exists here
        // and the subtraction cannot wrap around.
        line.remove_suffix(line.size() - line.find_last_not_of(" \t\r") - 1);
        if (line.starts_with("ERROR:")) found = line;
    }
    constexpr std::size_t longest = 300;
    if (found.size() > longest) found = found.substr(0, longest) + "\u2026";
    return found;
}

hresult_error nothing_found() {
    return hresult_error{E_UNSUPPORTED_MEDIA,
                         hstring::from_utf8(translated("There is no video or sound on this web page that the player can play."))};
}

// yt-dlp's "nothing here" reasons, as opposed to its failures.
bool says_nothing_there(std::string const& error) {
    return error.find("Unsupported URL") != std::string::npos ||
           error.find("No video formats found") != std::string::npos ||
           error.find("no suitable") != std::string::npos;
}

// Runs yt-dlp once for one address. The order of the checks matters: whether the program was
// found, stopped, timed out or overflowed is settled before its exit status is looked at, and the
// output is parsed only after a status of 0.
web_page_answer ask(std::string const& address, open_options const& options, interrupt_state& interrupt) {
    std::string program = option(options, "web_page_program").value_or("yt-dlp");
    // The arguments ask for one JSON document, with playlist entries listed but not resolved one
    // by one. The "--" ends the options, so an address that begins with a dash is still taken as
    // an address.
    finished_program finished =
        run_program({program, "-J", "--no-warnings", "--no-playlist", "--flat-playlist", "--", address},
                    time_limit(options), [&] { return interrupt.canceled(); }, most_answer);
    if (!finished.found)
        throw hresult_error{E_UNSUPPORTED_MEDIA, hstring::from_utf8(translated(
                                                     "This address is a web page, not media. Install yt-dlp to play "
                                                     "the videos on web pages."))};
    // The source is closing: the failure is libav's own for an ended open, told to nobody.
    if (finished.stopped) throw av_failure(AVERROR_EXIT, failure_stage::opening);
    if (finished.timed_out)
        throw hresult_error{E_TIMEOUT,
                            hstring::from_utf8(translated("yt-dlp took too long to find the video on this web page."))};
    if (finished.overflowed)
        throw hresult_error{E_FAIL, hstring::from_utf8(translated("yt-dlp's answer about this web page is too long to read."))};
    if (finished.exit_status != 0) {
        std::string reason = last_error_line(finished.errors);
        if (says_nothing_there(reason)) throw nothing_found();
        // With no "ERROR:" line to quote, the message still gets something to show, such as "exit
        // status 2".
        if (reason.empty()) reason = "exit status " + std::to_string(finished.exit_status);
        throw hresult_error{E_FAIL, hstring::from_utf8(translated_with("yt-dlp could not read this web page. (%s)", {reason}))};
    }
    try {
        return read_web_page_answer(finished.output, most_height(options));
    } catch (std::invalid_argument const&) {
        throw hresult_error{E_FAIL, hstring::from_utf8(translated_with("yt-dlp could not read this web page. (%s)",
                                                                       {"its answer is not JSON"}))};
    }
}

}  // namespace

bool answers_with_web_page(std::string const& address, AVDictionary const* options, AVIOInterruptCB const& interrupt) {
    AVDictionary* copied = nullptr;
    // avio_open2 removes the entries it uses from the dictionary it is given, so it gets a copy
    // and the caller's options stay whole for the real open.
    if (av_dict_copy(&copied, options, 0) < 0) throw std::bad_alloc{};
    AVIOContext* io = nullptr;
    int result = avio_open2(&io, address.c_str(), AVIO_FLAG_READ, &interrupt, &copied);
    av_dict_free(&copied);
    // An address that cannot be opened is not called a page.
    if (result < 0) return false;
    bool page = false;
    std::uint8_t* type = nullptr;
    // The type belongs to the protocol's own context beneath the AVIOContext, hence the search
    // through the children. libav allocates the string it returns, which is why it is freed below.
    if (av_opt_get(io, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type)
        page = html_type(reinterpret_cast<char const*>(type));
    av_free(type);
    // The content decides only when the type did not already say HTML, so a page sent under
    // another type, or with none, is still caught.
    if (!page) {
        unsigned char bytes[sniffed_bytes];
        int got = avio_read(io, bytes, sniffed_bytes);
        if (got > 0) page = html_start(std::string_view{reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(got)});
    }
    avio_closep(&io);
    return page;
}

web_page_answer resolve_web_page(std::string const& address, open_options const& options, interrupt_state& interrupt) {
    web_page_answer answer = ask(address, options, interrupt);
    // A playlist of page addresses: its first page holds the media that plays.
    if (!answer.media && !answer.first_entry_page.empty()) {
        // This goes one level deep: if the first entry is itself a playlist without media, nothing
        // is found. The second run gets the full time limit again, so with the defaults both
        // together may take up to 40 seconds. Only the media is taken from it; the rest of the
        // answer still describes the playlist.
        web_page_answer first = ask(answer.first_entry_page, options, interrupt);
        answer.media = std::move(first.media);
    }
    if (!answer.media) throw nothing_found();
    return answer;
}

}  // namespace quillmark
