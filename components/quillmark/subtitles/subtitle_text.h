#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark {

// What of a script's style the player shows: the rest (fonts, sizes, borders) is the desktop's own.
struct subtitle_style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    std::uint32_t colour = 0xffffff;  // 0xRRGGBB
    int alignment = 2;                // numpad position: 1-3 bottom, 4-6 middle, 7-9 top
};

// The styles a script's header declares, by name.
class subtitle_styles {
public:
    subtitle_styles() = default;
    // Reads the [V4+ Styles] / [V4 Styles] section (Format line gives the column order; names are matched
    // case-insensitively; "*Default" and "Default" both name the default). Anything it does not understand is
    // skipped; a broken header gives no styles, never an exception.
    explicit subtitle_styles(std::string_view header);

    // The style of that name; nullptr when the header declares none.
    subtitle_style const* find(std::string_view name) const;
    bool empty() const { return styles_.empty(); }

private:
    std::vector<std::pair<std::string, subtitle_style>> styles_;  // names folded as find() folds them
};

struct subtitle_text {
    std::string markup;  // Pango markup, UTF-8: lines split by '\n'; only <b>, <i>, <u>, <s>, <span foreground>
    int alignment = 2;   // numpad position: 1-3 bottom, 4-6 middle, 7-9 top; 2 bottom centre
};

// The event line's text ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text", as libavcodec gives every
// text subtitle) as markup, with its style's and its override tags' bold, italic, underline, strike-out and primary
// colour applied; its alignment from \an / \a or the style. A style the header does not declare is its "Default"
// style. An event that shows nothing (only drawing commands, only tags, blanks) gives an empty markup.
subtitle_text event_to_markup(std::string_view event, subtitle_styles const& styles);

}  // namespace quillmark
