/*
 * Turns one subtitle event into Pango markup and a keypad alignment. The script header is parsed
 * first into a table of styles, and the event's style field picks the format its text starts with.
 * The text is made valid UTF-8, then a reader walks it and cuts it into runs of equal format, as
 * override tags and SubRip tags change the current one. Those runs are trimmed and, if something
 * visible is left, written as well-nested elements. Values that cannot be read fall back to a
 * default or leave the format as it was.
 */
#include "components/quillmark/subtitles/subtitle_text.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/foundation/text.h"

namespace quillmark {

namespace {

using platform::foundation::leading_hex;
using platform::foundation::trimmed;

// White doubles as "no colour given": markup_of writes no colour element for it.
constexpr std::uint32_t white = 0xffffff;
constexpr std::string_view no_break_space = "\xC2\xA0";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Folds ASCII only and ignores the locale, so the bytes of multi-byte characters pass unchanged.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
    std::string out{text};
    for (char& c : out) c = folded(c);
    return out;
}

// `prefix` must already be in lower case, as only `text` is folded.
bool starts_with_folded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && folded(text.substr(0, prefix.size())) == prefix;
}

// Scripts write the default style as "Default" or "*Default"; both are one name.
std::string style_key(std::string_view name) {
    name = trimmed(name);
    if (!name.empty() && name.front() == '*') name.remove_prefix(1);
    return folded(name);
}

// The whole text must be the number: "12px", "0.5" and an empty text give nothing. from_chars
// takes no leading plus, so one is dropped first.
std::optional<long> number_of(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Scripts write bold as -1 or 0, override tags as 1 or 0 or a font weight.
bool weight_is_bold(long value) { return value == 1 || value == -1 || value >= 600; }

// Swaps the outer two bytes and keeps the middle one: 0x0080ff becomes 0xff8000.
std::uint32_t rgb_of_bgr(std::uint32_t bgr) { return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff); }

// "&HAABBGGRR&", "&HBBGGRR", "H..." or a decimal number, as 0xRRGGBB: the alpha is not the text's colour.
std::optional<std::uint32_t> script_colour(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '&') text.remove_prefix(1);
    if (!text.empty() && (text.front() == 'H' || text.front() == 'h')) {
        text.remove_prefix(1);
        auto [value, digits] = leading_hex(text);
        // What follows the hex digits, such as the closing '&', is not looked at, but there must
        // be at least one digit.
        if (digits == 0) return std::nullopt;
        return rgb_of_bgr(value & 0xffffff);
    }
    while (!text.empty() && text.back() == '&') text.remove_suffix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The decimal 65535 is 0x00ffff as blue-green-red, so it becomes 0xffff00, yellow. Of a
    // negative number the low 24 bits count, which makes -1 white.
    return rgb_of_bgr(static_cast<std::uint32_t>(value) & 0xffffff);
}

// SubRip's <font color>: "#rrggbb", "#rgb", "rrggbb" or one of the names people write.
std::optional<std::uint32_t> html_colour(std::string_view text) {
    static constexpr std::pair<std::string_view, std::uint32_t> named[] = {
        {"white", 0xffffff}, {"black", 0x000000},  {"red", 0xff0000},  {"green", 0x008000},
        {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"cyan", 0x00ffff}, {"magenta", 0xff00ff},
    };
    text = trimmed(text);
    for (auto const& [name, rgb] : named)
        if (folded(text) == name) return rgb;
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 3) return std::nullopt;
    auto [value, digits] = leading_hex(text);
    // Fewer hex digits than characters means that something else is in the text, so "12345g" is no
    // colour.
    if (digits != text.size()) return std::nullopt;
    // Each digit fills both halves of its byte: of 0xf80, the 0xf00 gives 0xff0000, the 0x80 gives
    // 0x8800 and the last digit gives 0.
    if (text.size() == 3)  // "#f80" is "#ff8800"
        value = ((value & 0xf00) << 12) | ((value & 0xf00) << 8) | ((value & 0xf0) << 8) | ((value & 0xf0) << 4) |
                ((value & 0xf) << 4) | (value & 0xf);
    return value;
}

// The old SSA alignment: 1-3 left/centre/right at the bottom, +4 at the top, +8 in the middle.
std::optional<int> numpad_of_legacy(long value) {
    // The low two bits are the column and the next two the row, so 4 and 8 name no column and are
    // refused.
    if (value < 1 || value > 11 || (value & 3) == 0) return std::nullopt;
    int column = static_cast<int>(value & 3);
    // 6 is column 2 with the 4 set and gives 8, top centre; 10 is column 2 with the 8 set and
    // gives 5, the middle.
    switch (value & 12) {
        case 0: return column;
        case 4: return column + 6;
        case 8: return column + 3;
        default: return std::nullopt;
    }
}

std::optional<int> numpad_of(long value) {
    if (value < 1 || value > 9) return std::nullopt;
    return static_cast<int>(value);
}

// Splits at the first `count - 1` commas: the last field keeps its commas, as an event's Text does.
std::vector<std::string_view> fields_of(std::string_view text, std::size_t count) {
    std::vector<std::string_view> fields;
    // Stops early when the commas run out, so the result may be shorter than `count` but always
    // has at least one field. A caller that needs every field must compare the size. A count of
    // npos splits at every comma.
    while (fields.size() + 1 < count) {
        std::size_t comma = text.find(',');
        if (comma == std::string_view::npos) break;
        fields.push_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    fields.push_back(text);
    return fields;
}

// The bytes as valid UTF-8, each byte that starts no well-formed sequence as U+FFFD, so Pango takes the text.
std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = 0; i < text.size();) {
        unsigned lead = byte(i);
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xbf;  // the second byte's range: this keeps out overlongs and surrogates
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        // A sequence cut off by the end of the text is invalid, and this check comes before its
        // later bytes are read.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned next = byte(i + k);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only the lead byte is replaced and the scan goes on right after it, so 0xE9 followed
            // by "a" gives U+FFFD and then the "a", which is not lost.
            out.append(replacement_character);
            ++i;
        }
    }
    return out;
}

// Equality decides where a new run begins. format_of fills the members by position, so their order
// must match there, and markup_of needs an element for each of them.
struct text_format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    std::uint32_t colour = white;
    bool operator==(text_format const&) const = default;
};

text_format format_of(subtitle_style const& style) {
    return {style.bold, style.italic, style.underline, style.strike_out, style.colour};
}

// A stretch of text with one format throughout; neighbouring pieces of the same format are joined
// by the reader.
struct text_run {
    text_format format;
    std::string text;  // plain, not yet escaped
};

// Walks an event's text: its override blocks and SubRip tags change the format, the rest becomes runs of text.
class text_reader {
public:
    // Both arguments are kept by reference and must outlive the reader.
    text_reader(subtitle_styles const& styles, subtitle_style const& event_style)
        : styles_{styles}, event_style_{event_style}, style_{&event_style}, format_{format_of(event_style)} {}

    void read(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            // A backslash is an escape only before N, n or h. Before anything else it reaches the
            // last branch and is shown like other text.
            char c = text[i];
            if (c == '{') {
                std::size_t close = text.find('}', i + 1);
                if (close == std::string_view::npos) return;  // an unclosed block hides the rest, as renderers do
                read_block(text.substr(i + 1, close - i - 1));
                i = close + 1;
            } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n')) {
                add("\n");
                i += 2;
            } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'h') {
                add(no_break_space);
                i += 2;
            } else if (c == '<') {
                std::size_t length = read_html_tag(text.substr(i));
                if (length == 0) add("<");
                i += length == 0 ? 1 : length;
            } else if (c == '\r') {
                // "\r\n" gives one line break, from its '\n'; a '\r' on its own gives the break
                // itself.
                if (i + 1 == text.size() || text[i + 1] != '\n') add("\n");
                ++i;
            } else {
                // Other control characters show as nothing or as boxes: neither is the subtitle.
                if (c == '\n' || c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f))
                    add(std::string_view{&c, 1});
                ++i;
            }
        }
    }

    std::vector<text_run>& runs() { return runs_; }
    // Falls back to the event's style and not to the one \r last named, so a reset in mid-text
    // does not move the subtitle.
    int alignment() const { return alignment_.value_or(event_style_.alignment); }

private:
    void add(std::string_view text) {
        // After \p1 the text is path commands for a shape, not words, so it is dropped until \p0.
        if (drawing_) return;
        // A run is opened only when text arrives, so tags that follow one another with no text
        // between them leave no empty runs.
        if (runs_.empty() || runs_.back().format != format_) runs_.push_back({format_, {}});
        runs_.back().text.append(text);
    }

    // Text in a block that is no tag is a comment; a tag runs to the next backslash outside parentheses, so that
    // \t(...) keeps the tags it animates.
    void read_block(std::string_view block) {
        std::size_t slash = block.find('\\');
        while (slash != std::string_view::npos) {
            std::size_t end = slash + 1;
            // In "\t(0,500,\1c&HFF&)\b1" the backslash before 1c is at depth 1 and does not end
            // the tag, so there are two tags. The first matches no case in read_tag, and its
            // colour is not applied. A stray ')' does not take the depth below 0, and an unclosed
            // '(' takes the rest of the block.
            for (int depth = 0; end < block.size() && !(block[end] == '\\' && depth == 0); ++end) {
                if (block[end] == '(')
                    ++depth;
                else if (block[end] == ')' && depth > 0)
                    --depth;
            }
            read_tag(trimmed(block.substr(slash + 1, end - slash - 1)));
            slash = end < block.size() ? end : std::string_view::npos;
        }
    }

    // Tag names share their first letters, so the character after the name tells them apart: \b
    // counts as bold only when bare or before a digit or minus, which leaves out \bord and \blur,
    // and \clip and \pos are likewise not taken for \c and \p. "an" is tested before "a".
    void read_tag(std::string_view tag) {
        if (tag.empty()) return;
        char name = tag.front();
        bool bare = tag.size() == 1;
        char next = bare ? '\0' : tag[1];
        if (tag.starts_with("1c")) {
            set_colour(tag.substr(2));
        } else if (name == 'c' && (bare || next == '&' || next == 'H' || next == 'h' || is_digit(next))) {
            set_colour(tag.substr(1));
        } else if (tag.starts_with("an")) {
            // A number outside 1 to 9 leaves alignment_ empty, so a later tag can still set it:
            // \an0 and then \an8 gives 8.
            if (auto value = number_of(tag.substr(2)); value && !alignment_) alignment_ = numpad_of(*value);
        } else if (name == 'a' && !bare && is_digit(next)) {
            if (auto value = number_of(tag.substr(1)); value && !alignment_) alignment_ = numpad_of_legacy(*value);
        } else if ((name == 'b' || name == 'i' || name == 'u' || name == 's') &&
                   (bare || is_digit(next) || next == '-')) {
            set_flag(name, tag.substr(1));
        } else if (name == 'p' && !bare && is_digit(next)) {
            if (auto value = number_of(tag.substr(1))) drawing_ = *value > 0;
        } else if (name == 'r') {
            std::string_view style_name = trimmed(tag.substr(1));
            subtitle_style const* named = style_name.empty() ? nullptr : styles_.find(style_name);
            // A bare \r and one with an unknown name both go back to the event's style. The
            // alignment and the drawing mode are not reset.
            style_ = named ? named : &event_style_;
            format_ = format_of(*style_);
            // Forgotten so that a later closing font tag gives the new style's colour, not one
            // from before the reset.
            font_colours_.clear();
        }
        // Position, movement, fades, karaoke, fonts, borders and the like are the renderer's, not the text's.
    }

    // No value means the current style's colour; a value that cannot be read leaves the colour as
    // it is.
    void set_colour(std::string_view value) {
        if (trimmed(value).empty())
            format_.colour = style_->colour;
        else if (auto rgb = script_colour(value))
            format_.colour = *rgb;
    }

    // A flag tag without a value is the style's again.
    void set_flag(char name, std::string_view value) {
        bool given = !trimmed(value).empty();
        std::optional<long> read = given ? number_of(value) : std::nullopt;
        // A value that is there but is no number changes nothing, unlike a missing one.
        if (given && !read) return;
        long number = read.value_or(0);
        switch (name) {
            case 'b': format_.bold = given ? weight_is_bold(number) : style_->bold; break;
            case 'i': format_.italic = given ? number != 0 : style_->italic; break;
            case 'u': format_.underline = given ? number != 0 : style_->underline; break;
            case 's': format_.strike_out = given ? number != 0 : style_->strike_out; break;
        }
    }

    // SubRip's "<i>", "</b>", "<font color=...>" at the start of `text`: the length it takes, 0 when the '<' starts
    // no tag and is text ("a < b"). Tags of other kinds (WebVTT's "<c.yellow>", "<v Bob>") are dropped.
    std::size_t read_html_tag(std::string_view text) {
        std::size_t start = text.size() > 1 && text[1] == '/' ? 2 : 1;
        if (start >= text.size() || !is_letter(text[start])) return 0;
        std::size_t end = text.find_first_of("<>\n", start);
        // The tag must end before another '<' or a line break. In "x <b y <i>" the first '<' is
        // therefore shown as text, and the second is read as a tag of its own.
        if (end == std::string_view::npos || text[end] != '>') return 0;
        bool closing = start == 2;
        std::string_view inside = text.substr(start, end - start);
        std::size_t name_end = inside.find_first_of(" \t/");
        std::string name = folded(inside.substr(0, name_end));
        std::string_view attributes = name_end == std::string_view::npos ? "" : inside.substr(name_end);
        // Opening turns the flag on and closing gives back the style's value, so in an italic
        // style the text stays italic after a closing tag. Flags are not counted: one closing tag
        // ends two openings.
        if (name == "b")
            format_.bold = !closing || style_->bold;
        else if (name == "i")
            format_.italic = !closing || style_->italic;
        else if (name == "u")
            format_.underline = !closing || style_->underline;
        else if (name == "s")
            format_.strike_out = !closing || style_->strike_out;
        else if (name == "font" && closing)
            close_font();
        else if (name == "font")
            open_font(attributes);
        return end + 1;
    }

    void open_font(std::string_view attributes) {
        // Pushed even when the tag has no readable colour, so that each closing tag takes back the
        // entry of its own opening.
        font_colours_.push_back(format_.colour);
        if (auto rgb = html_colour(attribute(attributes, "color"))) format_.colour = *rgb;
    }

    void close_font() {
        // A closing tag with no opening left to match goes to the style's colour.
        if (font_colours_.empty()) {
            format_.colour = style_->colour;
            return;
        }
        format_.colour = font_colours_.back();
        font_colours_.pop_back();
    }

    // The value of `name="value"`, `name='value'` or `name=value`; empty when the tag has no such attribute.
    static std::string_view attribute(std::string_view attributes, std::string_view name) {
        while (true) {
            attributes = trimmed(attributes);
            if (attributes.empty()) return {};
            std::size_t name_end = attributes.find_first_of("= \t/");
            if (name_end == std::string_view::npos) return {};
            bool wanted = folded(attributes.substr(0, name_end)) == name;
            attributes = trimmed(attributes.substr(name_end));
            if (attributes.empty() || attributes.front() != '=') {
                if (!attributes.empty()) attributes.remove_prefix(1);
                continue;
            }
            attributes = trimmed(attributes.substr(1));
            std::string_view value;
            if (!attributes.empty() && (attributes.front() == '"' || attributes.front() == '\'')) {
                // The closing quote must be of the same kind as the opening one, so the value may
                // hold blanks, slashes and the other quote. Without a closing quote the value is
                // all that remains.
                std::size_t close = attributes.find(attributes.front(), 1);
                value = attributes.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
                attributes = close == std::string_view::npos ? "" : attributes.substr(close + 1);
            } else {
                std::size_t value_end = attributes.find_first_of(" \t/");
                value = attributes.substr(0, value_end);
                attributes = value_end == std::string_view::npos ? "" : attributes.substr(value_end);
            }
            // Tested only after the value has been stepped over, so that words inside another
            // attribute's quotes are not read as attribute names.
            if (wanted) return value;
        }
    }

    subtitle_styles const& styles_;
    subtitle_style const& event_style_;
    subtitle_style const* style_;  // what \r last named
    text_format format_;
    std::vector<std::uint32_t> font_colours_;  // the colour each open <font> replaced
    bool drawing_ = false;
    std::optional<int> alignment_;  // the first \an or \a: renderers ignore the later ones
    std::vector<text_run> runs_;
};

// The no-break space is left out on purpose of trimming: a \h at the edge of the text survives as
// an indent.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Blanks at an edge can span several formats, so a run that becomes empty is removed and the next
// one is trimmed too, until one has text left. Blanks inside the text stay.
void trim_runs(std::vector<text_run>& runs) {
    while (!runs.empty()) {
        std::string& text = runs.front().text;
        std::size_t start = 0;
        while (start < text.size() && is_blank(text[start])) ++start;
        text.erase(0, start);
        if (!text.empty()) break;
        runs.erase(runs.begin());
    }
    while (!runs.empty()) {
        std::string& text = runs.back().text;
        while (!text.empty() && is_blank(text.back())) text.pop_back();
        if (!text.empty()) break;
        runs.pop_back();
    }
}

// No-break spaces alone show nothing either.
bool shows_nothing(std::vector<text_run> const& runs) {
    // No runs at all also count as nothing to show, which is what trim_runs leaves of an all-blank
    // text.
    for (auto const& run : runs) {
        std::string_view text = run.text;
        while (!text.empty()) {
            if (is_blank(text.front()))
                text.remove_prefix(1);
            else if (text.starts_with(no_break_space))
                text.remove_prefix(no_break_space.size());
            else
                return false;
        }
    }
    return true;
}

// Keeps the subtitle's own characters from being read as markup. Going byte by byte is enough,
// since no byte of a multi-byte UTF-8 character equals one of these three.
void append_escaped(std::string& markup, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': markup += "&amp;"; break;
            case '<': markup += "&lt;"; break;
            case '>': markup += "&gt;"; break;
            default: markup += c;
        }
    }
}

enum class element { bold, italic, underline, strike_out, colour };

// Each run's format as elements kept well nested: an element that ends is closed with all opened after it, and
// those that still apply open again; nothing opens for a run of no text.
std::string markup_of(std::vector<text_run> const& runs) {
    // The order in which elements that start at the same run are opened; colour comes last and so
    // is the innermost of them.
    static constexpr element order[] = {element::bold, element::italic, element::underline, element::strike_out,
                                        element::colour};
    std::string markup;
    std::vector<element> open;
    // Has a meaning only while the colour element is in `open`, and tells a change of colour from
    // the same colour going on.
    std::uint32_t open_colour = white;
    auto close = [&](element e) {
        switch (e) {
            case element::bold: markup += "</b>"; break;
            case element::italic: markup += "</i>"; break;
            case element::underline: markup += "</u>"; break;
            case element::strike_out: markup += "</s>"; break;
            case element::colour: markup += "</span>"; break;
        }
    };
    for (auto const& [format, text] : runs) {
        auto wanted = [&](element e) {
            switch (e) {
                case element::bold: return format.bold;
                case element::italic: return format.italic;
                case element::underline: return format.underline;
                case element::strike_out: return format.strike_out;
                case element::colour: return format.colour != white;
            }
            return false;
        };
        // Counts the outermost elements that still apply. For bold, then bold italic, then italic
        // alone, `open` is bold and italic at the third run; bold is not wanted, so nothing is
        // kept, both are closed from the inside out, and italic is opened again below.
        std::size_t kept = 0;
        while (kept < open.size() && wanted(open[kept]) &&
               (open[kept] != element::colour || open_colour == format.colour))
            ++kept;
        while (open.size() > kept) {
            close(open.back());
            open.pop_back();
        }
        for (element e : order) {
            // Elements kept open from the run before are not opened a second time.
            if (!wanted(e) || std::find(open.begin(), open.end(), e) != open.end()) continue;
            switch (e) {
                case element::bold: markup += "<b>"; break;
                case element::italic: markup += "<i>"; break;
                case element::underline: markup += "<u>"; break;
                case element::strike_out: markup += "<s>"; break;
                case element::colour: {
                    static constexpr char digits[] = "0123456789abcdef";
                    markup += "<span foreground=\"#";
                    // Six hex digits from the highest down, leading zeros included: 0x0000ff gives
                    // "0000ff".
                    for (int shift = 20; shift >= 0; shift -= 4) markup += digits[(format.colour >> shift) & 0xf];
                    markup += "\">";
                    open_colour = format.colour;
                    break;
                }
            }
            open.push_back(e);
        }
        append_escaped(markup, text);
    }
    // What the last run left open is closed here, innermost first, or the markup would not be well
    // formed.
    while (!open.empty()) {
        close(open.back());
        open.pop_back();
    }
    return markup;
}

}  // namespace

subtitle_styles::subtitle_styles(std::string_view header) {
    // A byte order mark would keep a section name on the first line from being recognised.
    if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);
    bool in_styles = false;
    bool legacy = false;  // [V4 Styles]: SSA's alignment numbers
    std::vector<std::string> columns;
    while (!header.empty()) {
        std::size_t end = header.find('\n');
        std::string_view line = trimmed(header.substr(0, end));
        // The line is cut off before it is looked at, so each `continue` below still moves on and
        // the loop ends.
        header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
        if (line.starts_with('[')) {
            std::string section = folded(line);
            in_styles = section == "[v4+ styles]" || section == "[v4 styles]";
            legacy = section == "[v4 styles]";
            // A Format line holds for its own section only.
            columns.clear();
            continue;
        }
        std::size_t colon = line.find(':');
        if (!in_styles || colon == std::string_view::npos) continue;
        std::string key = folded(trimmed(line.substr(0, colon)));
        std::string_view value = line.substr(colon + 1);
        if (key == "format") {
            columns.clear();
            // Column names are folded once here, so the style lines below can compare them in
            // lower case.
            for (std::string_view column : fields_of(value, std::string_view::npos))
                columns.push_back(folded(trimmed(column)));
            continue;
        }
        if (key != "style" || columns.empty()) continue;  // a style before its Format line has no known columns

        std::string name;
        subtitle_style style;
        // At most as many fields as there are columns, which keeps columns[i] in range. Columns
        // that a short line does not reach keep the defaults of subtitle_style.
        auto fields = fields_of(value, columns.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string const& column = columns[i];
            // Fields that are no number leave the default for the flags and the alignment. A
            // colour that cannot be read becomes white, and an alignment number out of range
            // becomes 2, bottom centre.
            std::optional<long> number = number_of(fields[i]);
            if (column == "name")
                name = style_key(fields[i]);
            else if (column == "primarycolour" || column == "primarycolor")
                style.colour = script_colour(fields[i]).value_or(white);
            else if (column == "bold" && number)
                style.bold = weight_is_bold(*number);
            else if (column == "italic" && number)
                style.italic = *number != 0;
            else if (column == "underline" && number)
                style.underline = *number != 0;
            else if (column == "strikeout" && number)
                style.strike_out = *number != 0;
            else if (column == "alignment" && number)
                style.alignment = (legacy ? numpad_of_legacy(*number) : numpad_of(*number)).value_or(2);
        }
        if (name.empty()) continue;
        auto same =
            std::find_if(styles_.begin(), styles_.end(), [&](auto const& named) { return named.first == name; });
        // A later style of the same name replaces the earlier one in its place, so names stay
        // unique and find's first match is the only one.
        if (same != styles_.end())
            same->second = style;
        else
            styles_.emplace_back(std::move(name), style);
    }
}

// The name goes through the same key as the stored ones, so "*Default" and "default" find one
// entry. The pointer leads into styles_ and holds only while that is unchanged; null means no such
// style.
subtitle_style const* subtitle_styles::find(std::string_view name) const {
    std::string key = style_key(name);
    for (auto const& [named, style] : styles_)
        if (named == key) return &style;
    return nullptr;
}

subtitle_text event_to_markup(std::string_view event, subtitle_styles const& styles) {
    // Older libavcodec gave whole "Dialogue: Layer,Start,End,Style,..." lines; today's give
    // "ReadOrder,Layer,Style,...".
    std::string_view line = event;
    // "0,0,Default,,0,0,0,,Hi, you" splits into nine fields with the style at index 2, and the
    // last keeps its comma: "Hi, you". The "Dialogue:" form has a start and an end time but no
    // read order, so it has ten fields and the style at index 3.
    std::size_t field_count = 9, style_field = 2;
    if (starts_with_folded(trimmed(line), "dialogue:")) {
        line = trimmed(line).substr(9);
        field_count = 10;
        style_field = 3;
    }
    auto fields = fields_of(line, field_count);
    bool has_fields = fields.size() == field_count;
    std::string_view text = has_fields ? fields.back() : event;  // too few fields: bare text

    static subtitle_style const plain;
    subtitle_style const* style = has_fields ? styles.find(fields[style_field]) : nullptr;
    // An unknown style name and bare text both use the script's default style, and without one the
    // built-in plain style.
    if (!style) style = styles.find("Default");
    if (!style) style = &plain;

    text_reader reader{styles, *style};
    // The cleaned string lives only until read returns; that is enough, because the runs hold
    // copies of the text and no views into it.
    reader.read(valid_utf8(text));
    trim_runs(reader.runs());
    subtitle_text result;
    result.alignment = reader.alignment();
    // With nothing visible the markup is left unset, while the alignment is given all the same.
    if (!shows_nothing(reader.runs())) result.markup = markup_of(reader.runs());
    return result;
}

}  // namespace quillmark
