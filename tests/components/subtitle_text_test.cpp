/*
 * Checks `event_to_markup` and `subtitle_styles` in three ways: a table of events with the exact
 * markup and alignment they must give, headers that must yield no styles, and a sweep over texts
 * joined from awkward fragments. The header constants feed `subtitle_styles`, whose result goes to
 * `event_to_markup` with an event usually built by `dialogue`. The table and the sweep pass the
 * resulting markup through `markup_fault`, a small parser written here, so malformed output is
 * told apart from output that merely differs. The tests share constants and helpers but no mutable
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "components/quillmark/subtitles/subtitle_text.h"

// How a decoded text subtitle (an ASS event line and its script's header) becomes the markup the desktop shows.
namespace {

using quillmark::event_to_markup;
using quillmark::subtitle_styles;

// Stands for a script without a header; the table test turns null into a default-constructed
// `subtitle_styles` and does not pass the pointer on.
constexpr char const* no_header = nullptr;

// Default is plain white at the bottom centre and must add no markup, while Sign is bold, coloured
// and at the top centre (8), so the markup shows which style was applied.
constexpr char const* script_header =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n"
    "Style: Sign,Arial,16,&H0000FFFF,&Hffffff,&H0,&H0,-1,0,0,0,100,100,0,0,1,1,0,8,10,10,10,0\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Columns in an order of the script's own, CRLF lines, the default written "*Default".
constexpr char const* reordered_header =
    "[V4+ Styles]\r\nFormat: Name, Alignment, Italic, PrimaryColour\r\nStyle: *Default,7,-1,&H00FF8000\r\n";

// SSA: decimal colours, the old alignment numbers (6 is top centre).
constexpr char const* legacy_header =
    "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname, PrimaryColour, Bold, Alignment\n"
    "Style: Default,Arial,255,0,6\n";

// Sign's values as in `script_header`, but with no Format line to say which column each belongs
// to, so an event in that style comes out plain and at alignment 2.
constexpr char const* formatless_header =
    "[V4+ Styles]\nStyle: Sign,Arial,16,&H0000FFFF,&Hffffff,&H0,&H0,-1,0,0,0,100,100,0,0,1,1,0,8,10,10,10,0\n";
// The columns are named but each value after the name is unusable: a colour that is not hex, a
// word for bold, and an alignment beyond 9. The event keeps the plain look and alignment 2.
constexpr char const* unreadable_values_header =
    "[V4+ Styles]\nFormat: Name, PrimaryColour, Bold, Alignment\nStyle: Sign,&Hzz,yes,99\n";
// Bytes that are not UTF-8, a section name never closed, a Format without a colon and a Style with
// only empty fields. None of it may reach the markup.
constexpr char const* garbage_header = "\xff\xfe garbage {[[\n[V4+ Styles\nFormat\nStyle: ,,,\n\\N<b>";

// U+00A0 in UTF-8, which `\h` becomes inside a line; at the ends of a text it is trimmed like a
// plain space.
constexpr std::string_view nbsp = "\xC2\xA0";
// U+FFFD in UTF-8, which stands in the markup for bytes that do not decode.
constexpr std::string_view fffd = "\xEF\xBF\xBD";

// Eight fields come before the text and there are no start and end times among them. The text is
// last, so commas in it belong to it and must not split it.
std::string dialogue(std::string_view style, std::string_view text) {
    return "0,0," + std::string{style} + ",,0,0,0,," + std::string{text};
}

// Sign's `&H0000FFFF` read as blue 00, green FF, red FF gives `#ffff00`.
std::string yellow(std::string_view text) { return "<span foreground=\"#ffff00\">" + std::string{text} + "</span>"; }

// What is wrong with `markup` as the markup this unit promises: an element it does not write, one closed out of
// order, left open or empty, or a raw '<', '>' or '&'. Empty when nothing is.
std::string markup_fault(std::string_view markup) {
    // Names of the elements still open, innermost last; a closing tag must match the last one.
    std::vector<std::string> open;
    // True only straight after an opening tag, so a closing tag that meets it ends an element with
    // nothing inside.
    bool just_opened = false;
    for (std::size_t i = 0; i < markup.size();) {
        char c = markup[i];
        if (c == '&') {
            std::size_t before = i;
            // A match moves `i` and the remaining entities are tried from there, so `&amp;&lt;`
            // goes in one pass and `&lt;&amp;` takes two. At the end of the markup `substr` still
            // gives an empty view.
            for (std::string_view entity : {"&amp;", "&lt;", "&gt;"})
                if (markup.substr(i).starts_with(entity)) i += entity.size();
            if (i == before) return "a raw '&' at " + std::to_string(i);
            just_opened = false;
            continue;
        }
        // The '>' of a tag is skipped together with its tag, so one met here stands in the text.
        if (c == '>') return "a raw '>' at " + std::to_string(i);
        if (c != '<') {
            just_opened = false;
            ++i;
            continue;
        }
        // A raw '<' with some '>' after it is not caught here, but what lies between them then
        // fails as an unknown tag.
        std::size_t end = markup.find('>', i);
        if (end == std::string_view::npos) return "a raw '<' at " + std::to_string(i);
        std::string tag{markup.substr(i + 1, end - i - 1)};
        i = end + 1;
        if (tag.starts_with('/')) {
            std::string name = tag.substr(1);
            if (open.empty() || open.back() != name) return "</" + name + "> out of order";
            if (just_opened) return "an empty <" + name + ">";
            open.pop_back();
            just_opened = false;
            continue;
        }
        std::string name = tag;
        if (tag.starts_with("span ")) {
            std::string_view colour = std::string_view{tag}.substr(5);
            // `foreground="#` takes 13 characters, the colour 6 and the closing quote 1, which
            // makes 20. The length is tested first, so `substr(13, 6)` stays in range.
            bool lower_hex = colour.size() == 20 && colour.starts_with("foreground=\"#") && colour.ends_with('"') &&
                             colour.substr(13, 6).find_first_not_of("0123456789abcdef") == std::string_view::npos;
            if (!lower_hex) return "<" + tag + ">";
            // The attribute is dropped because the closing tag is only `</span>`.
            name = "span";
        } else if (tag != "b" && tag != "i" && tag != "u" && tag != "s") {
            return "<" + tag + ">";
        }
        open.push_back(name);
        just_opened = true;
    }
    return open.empty() ? "" : "<" + open.back() + "> left open";
}

// Decodes strictly: besides the bit patterns it refuses overlong forms, surrogates and values past
// U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits give the length of the sequence; 0 marks a byte that cannot start one,
        // such as a stray continuation byte.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for
        // four. For E2 82 AC that leaves 2, and the two continuation bytes make it 0x20AC.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2) return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Indexed by length, the smallest value that needs that many bytes. C0 AF decodes to 0x2F
        // in two bytes, below 0x80, and is refused.
        char32_t const shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

TEST(QuillmarkSubtitleText, ShowsEventsAsStyledMarkup) {
    struct Case {
        std::string event;
        char const* header;
        std::string markup;
        int alignment;
    };
    // Some rules the rows fix: the first alignment tag wins, so `\an8` then `\an2` gives 8. The
    // old `\a` numbers are converted, 6 to 8 and 9 to 4. Style names match in any case, and an
    // unknown one falls back to Default. An unclosed brace swallows the rest of the text. When
    // bold ends while italic goes on, both elements are closed and italic is opened again.
    std::vector<Case> const cases{
        {dialogue("Default", "{\\i1}Hello{\\i0} world"), no_header, "<i>Hello</i> world", 2},
        {dialogue("Default", "<i>Hello</i> <B>world</B>"), no_header, "<i>Hello</i> <b>world</b>", 2},
        {dialogue("Default", "Well, yes, no, maybe"), no_header, "Well, yes, no, maybe", 2},
        {dialogue("Default", " \\N First\\NSecond\\nThird\\h3 \\N\\N "), no_header,
         "First\nSecond\nThird" + std::string{nbsp} + "3", 2},
        // Colours are BGR; \c alone is the style's again.
        {dialogue("Default", "{\\c&H3366CC&}warm{\\c}white {\\1c&HFF0000&}blue"), no_header,
         "<span foreground=\"#cc6633\">warm</span>white <span foreground=\"#0000ff\">blue</span>", 2},
        {dialogue("Default", "{\\b1\\i1\\u1}loud{\\r}plain"), no_header, "<b><i><u>loud</u></i></b>plain", 2},
        {dialogue("Default", "calm {\\rSign}sign{\\r} calm"), script_header, "calm <b>" + yellow("sign") + "</b> calm",
         2},
        {dialogue("Sign", "{\\b0}a{\\rNobody}b"), script_header, yellow("a<b>b</b>"), 8},
        {dialogue("Default", "{\\an8}Top{\\an2}"), no_header, "Top", 8},
        {dialogue("Default", "{\\a6}Top"), no_header, "Top", 8},
        {dialogue("Default", "{\\a9}Middle left"), no_header, "Middle left", 4},
        {dialogue("Default", "{\\a3}Bottom right"), no_header, "Bottom right", 3},
        {dialogue("Default", "{\\p1}m 0 0 l 100 0 100 100 0 100{\\p0}Sign"), no_header, "Sign", 2},
        {dialogue("Default", "{\\p2}m 0 0 l 1 1\\Nb 2 2{\\p0}"), no_header, "", 2},
        {dialogue("Default",
                  "{\\pos(10,20)\\fad(200,300)\\fnDejaVu Sans\\fs20\\bord2\\blur3\\be1\\shad1\\k50\\alpha&H80&"
                  "\\clip(0,0,10,10)\\t(0,500,\\c&HFF&\\b1)}Hi"),
         no_header, "Hi", 2},
        {dialogue("Default", "Hi{a note for the translator} there{}"), no_header, "Hi there", 2},
        {dialogue("Default", "Shown{\\i1 never shown"), no_header, "Shown", 2},
        {dialogue("Default", "Tom & Jerry <3 a < b > c"), no_header, "Tom &amp; Jerry &lt;3 a &lt; b &gt; c", 2},
        {dialogue("Default", "<c.yellow>Bob</c>: <v Bob>hi</v>"), no_header, "Bob: hi", 2},
        {dialogue(
             "Default",
             "<font color=\"#FF8000\">orange <font color='blue'>blue</font> orange</font> <FONT COLOR=red>red</FONT>"),
         no_header,
         "<span foreground=\"#ff8000\">orange </span><span foreground=\"#0000ff\">blue</span>"
         "<span foreground=\"#ff8000\"> orange</span> <span foreground=\"#ff0000\">red</span>",
         2},
        {dialogue("Default", "caf\xC3\xA9 \xFF ok \xC0\xAF \xE2\x82"), no_header,
         "caf\xC3\xA9 " + std::string{fffd} + " ok " + std::string{fffd} + std::string{fffd} + " " + std::string{fffd} +
             std::string{fffd},
         2},
        {dialogue("Sign", "Exit"), script_header, "<b>" + yellow("Exit") + "</b>", 8},
        {dialogue("sign", "{\\b0}Exit {\\c}here"), script_header, yellow("Exit here"), 8},
        {dialogue("Nobody", "Hi"), script_header, "Hi", 2},
        {dialogue("Default", "Hi"), reordered_header, "<i><span foreground=\"#0080ff\">Hi</span></i>", 7},
        {dialogue("Nobody", "Hi"), reordered_header, "<i><span foreground=\"#0080ff\">Hi</span></i>", 7},
        {dialogue("Default", "Hi"), legacy_header, "<span foreground=\"#ff0000\">Hi</span>", 8},
        {dialogue("Sign", "Exit"), formatless_header, "Exit", 2},
        {dialogue("Sign", "Exit"), unreadable_values_header, "Exit", 2},
        {dialogue("Sign", "Exit"), garbage_header, "Exit", 2},
        // Tags that toggle out of order still give nested elements.
        {dialogue("Default", "{\\b1}a{\\i1}b{\\b0}c{\\i0}d"), no_header, "<b>a<i>b</i></b><i>c</i>d", 2},
        {dialogue("Default", "{\\u1\\s1}x{\\u0}y{\\s0}z"), no_header, "<u><s>x</s></u><s>y</s>z", 2},
        {dialogue("Default", "<i>a<b>b</i>c</b>"), no_header, "<i>a<b>b</b></i><b>c</b>", 2},
        {dialogue("Default", "{\\b700}heavy{\\b400}regular"), no_header, "<b>heavy</b>regular", 2},
        {dialogue("Default", "a{\\b1}"), no_header, "a", 2},
        {dialogue("Default", "{\\b1}{\\i1}"), no_header, "", 2},
        {dialogue("Default", " \\h \\N "), no_header, "", 2},
        {"Just text, no fields at all", no_header, "Just text, no fields at all", 2},
        {"line one\nline two", no_header, "line one\nline two", 2},
        {"Dialogue: 0,0:00:01.00,0:00:02.00,Sign,,0,0,0,,Exit, now\r\n", script_header,
         "<b>" + yellow("Exit, now") + "</b>", 8},
    };
    for (auto const& [event, header, markup, alignment] : cases) {
        SCOPED_TRACE(event);
        subtitle_styles styles = header ? subtitle_styles{header} : subtitle_styles{};
        auto text = event_to_markup(event, styles);
        EXPECT_EQ(text.markup, markup);
        EXPECT_EQ(text.alignment, alignment);
        // Also guards the table itself, since a malformed expected string that the unit happened
        // to match would fail here.
        EXPECT_EQ(markup_fault(text.markup), "");
    }
}

// Each header breaks the structure in its own way: nothing at all, garbage, no Format line, a
// Style without a name, or a style listed under `[Events]`, where it must not count.
TEST(QuillmarkSubtitleText, BrokenHeadersDeclareNoStyles) {
    for (char const* header : {"", garbage_header, formatless_header, "[V4+ Styles]\nFormat: Name\nStyle:\n",
                               "[Events]\nFormat: Name, Bold\nStyle: Sign,-1\n"}) {
        SCOPED_TRACE(header);
        EXPECT_TRUE(subtitle_styles{header}.empty());
    }
}

// Every mix of tags, braces, stray bytes and half-written markup gives markup Pango takes.
TEST(QuillmarkSubtitleText, AnyTextGivesValidMarkup) {
    // Some pieces matter only when joined: a backslash and N form a line break, lone braces can
    // open or close a tag block, and E2 82 followed by AC makes one valid character.
    std::vector<std::string_view> const pieces{
        "{\\b1}", "{\\i0}",           "{\\c&HFF&}", "{\\r}", "{\\p1}", "{", "}", "\\",       "N",    "<i>",
        "</i>",   "<font color=red>", "</font>",    "<",     "&",      "x", " ", "\xE2\x82", "\xAC",
    };
    // Sign is bold and coloured, so text starts out inside elements that the pieces then have to
    // close or nest with.
    subtitle_styles const styles{script_header};
    std::size_t const count = pieces.size();
    // With 19 pieces this makes 130321 combinations.
    for (std::size_t combination = 0; combination < count * count * count * count; ++combination) {
        std::string text;
        // Reads the number in base 19, lowest digit first, and stops once nothing is left, so
        // shorter texts come up too: 0 gives an empty text and 20 gives `{\i0}` twice.
        for (std::size_t rest = combination; rest > 0; rest /= count) text += pieces[rest % count];
        auto markup = event_to_markup(dialogue("Sign", text), styles).markup;
        // Asserts so that the first bad text ends the run, where expectations could report
        // thousands.
        ASSERT_EQ(markup_fault(markup), "") << text << " gave " << markup;
        // A separate check, because `markup_fault` looks at tags and entities and lets any other
        // byte through.
        ASSERT_TRUE(is_valid_utf8(markup)) << text << " gave " << markup;
    }
}

}  // namespace
