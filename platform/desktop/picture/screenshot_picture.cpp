/*
 * Copies a video picture into a cairo image and paints the given subtitles over it. The pixels are
 * copied first, bitmap cues are blended on next, and text is laid out by Pango last, so text ends
 * up above bitmaps. A cue's width decides which of the two passes takes it. A cue whose bytes
 * cannot be read is left out and the picture is still returned. Nothing is kept between calls.
 */
#include "platform/desktop/picture/screenshot_picture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/error.h"

namespace platform::desktop {

using foundation::failed;
using foundation::GetRestrictedErrorInfo;

namespace {

// As the area lays its text out (subtitle_view): a share of the picture's height, the room kept to
// its edges, and the outline's reach in the area's pixels.
constexpr double text_share = 0.055;
constexpr double smallest_text = 12;
constexpr double edge_share = 0.04;
constexpr double outline_on_screen = 2;

bool bytes_of(media::timed_sample const& sample, std::uint8_t const*& data) {
    std::size_t size = 0;
    if (failed(sample.sample->GetData(&data, &size))) {
        (void)GetRestrictedErrorInfo();
        return false;
    }
    // The product is taken in size_t so that a large stride times height does not overflow int.
    return data && size >= static_cast<std::size_t>(sample.info.stride) * sample.info.height;
}

int row_of(int alignment) { return alignment >= 7 ? 2 : alignment >= 4 ? 1 : 0; }
// Alignments follow a numeric keypad: 9 gives (9 - 1) % 3 = 2, the right side. The clamp makes 0
// count as 1, the left, where the bare remainder would be -1.
int column_of(int alignment) { return (std::clamp(alignment, 1, 9) - 1) % 3; }

void draw_text(cairo_t* cairo, std::vector<media::timed_sample> const& standing, subtitle_look const& look, int width,
               int height) {
    std::string rows[3];
    int alignments[3] = {2, 5, 8};
    bool any[3] = {};
    for (auto const& cue : standing) {
        if (cue.info.width > 0) continue;
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        if (failed(cue.sample->GetData(&data, &size))) {
            (void)GetRestrictedErrorInfo();
            continue;
        }
        std::string text{reinterpret_cast<char const*>(data), size};
        if (text.empty()) continue;
        int row = row_of(cue.info.alignment);
        // Cues sharing a row become one block, so the first one with text picks the side for all
        // of them.
        if (!any[row]) alignments[row] = cue.info.alignment;
        rows[row] += (any[row] ? "\n" : "") + text;
        any[row] = true;
    }
    double pixels = std::max(smallest_text, height * text_share);
    double edge = std::lround(height * edge_share);
    // The outline grows with the picture: one 1080 high that was shown 540 high gets 2 * 1080 /
    // 540 = 4 pixels.
    double outline = outline_on_screen * (look.shown_height > 0 ? height / look.shown_height : 1);
    PangoFontDescription* font = pango_font_description_from_string(look.font.c_str());
    // Replaces whatever size the font string carried; Pango counts in units of 1/PANGO_SCALE
    // pixel.
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    for (int row = 0; row < 3; ++row) {
        if (!any[row]) continue;
        PangoLayout* layout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(layout, font);
        // At least one pixel wide, because Pango reads a width of -1 as no wrapping at all.
        pango_layout_set_width(layout, static_cast<int>(std::max(1.0, width - 2 * edge) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        pango_layout_set_markup(layout, rows[row].c_str(), -1);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // The block of lines at the side it asks for, within the edges; its lines centred in it.
        int column = column_of(alignments[row]);
        // Lines are centred in the layout's full width, so logical.x is the blank space left of
        // the widest one and has to be taken off. With width 1920, edge 43 and a block 600 wide,
        // logical.x is 617: the left side gives x = -574, which puts the block at 43, and the
        // right side gives 660, which ends it at 1877.
        double x = column == 0 ? edge - logical.x : column == 2 ? width - edge - (logical.x + logical.width) : edge;
        double y = row == 0 ? height - edge - logical.height : row == 2 ? edge : (height - logical.height) / 2.0;
        cairo_move_to(cairo, x, y);
        pango_cairo_layout_path(cairo, layout);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        // A stroke straddles the glyph's contour, so twice the reach is needed; the white text
        // drawn afterwards covers the inner half.
        cairo_set_line_width(cairo, 2 * outline);
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_stroke(cairo);
        // White where the markup gives no colour of its own.
        cairo_set_source_rgb(cairo, 1, 1, 1);
        // cairo_stroke cleared the path and with it the current point, so the position is set
        // again.
        cairo_move_to(cairo, x, y);
        pango_cairo_show_layout(cairo, layout);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
}

void draw_bitmaps(cairo_t* cairo, std::vector<media::timed_sample> const& standing, int width, int height) {
    for (auto const& cue : standing) {
        auto const& info = cue.info;
        if (info.width <= 0 || info.height <= 0 || info.canvasWidth <= 0 || info.canvasHeight <= 0) continue;
        std::uint8_t const* data = nullptr;
        if (!bytes_of(cue, data)) continue;
        // Cairo's pixels carry premultiplied alpha; the component's are straight.
        cairo_surface_ptr bitmap{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.width, info.height)};
        if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) continue;
        cairo_surface_flush(bitmap.get());
        std::uint8_t* to = cairo_image_surface_get_data(bitmap.get());
        int to_stride = cairo_image_surface_get_stride(bitmap.get());
        for (int y = 0; y < info.height; ++y) {
            std::uint8_t const* from = data + static_cast<std::size_t>(y) * info.stride;
            std::uint8_t* row = to + static_cast<std::size_t>(y) * to_stride;
            for (int x = 0; x < info.width * 4; x += 4) {
                unsigned alpha = from[x + 3];
                // Adding 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 = 100, and
                // alpha 255 leaves a colour unchanged.
                for (int c = 0; c < 3; ++c) row[x + c] = static_cast<std::uint8_t>((from[x + c] * alpha + 127) / 255);
                row[x + 3] = static_cast<std::uint8_t>(alpha);
            }
        }
        cairo_surface_mark_dirty(bitmap.get());
        // The axes scale separately: a 720x576 canvas on a 1920x1080 picture gives 2.667 and
        // 1.875, so a bitmap at left 72, top 480 lands at 192, 900.
        double scale_x = static_cast<double>(width) / info.canvasWidth;
        double scale_y = static_cast<double>(height) / info.canvasHeight;
        // Saved and restored around each bitmap, so that one cue's offset and scale do not carry
        // over to the next or to the text.
        cairo_save(cairo);
        cairo_translate(cairo, info.left * scale_x, info.top * scale_y);
        cairo_scale(cairo, scale_x, scale_y);
        cairo_set_source_surface(cairo, bitmap.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
        cairo_paint(cairo);
        cairo_restore(cairo);
    }
}

}  // namespace

cairo_surface_ptr screenshot_picture(media::timed_sample const& picture,
                                     std::vector<media::timed_sample> const& standing, subtitle_look const& look) {
    auto const& info = picture.info;
    std::uint8_t const* data = nullptr;
    if (info.width <= 0 || info.height <= 0 || !bytes_of(picture, data)) return nullptr;
    // BGRA bytes are cairo's native-endian xRGB on a little-endian machine; the alpha is 255.
    cairo_surface_ptr image{cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.width, info.height)};
    // Cairo reports a failed allocation through the status of a non-null surface, so the pointer
    // alone tells nothing.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(image.get());
    std::uint8_t* to = cairo_image_surface_get_data(image.get());
    int to_stride = cairo_image_surface_get_stride(image.get());
    // Row by row, since cairo picks its own stride, which may differ from the sample's.
    for (int y = 0; y < info.height; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * to_stride, data + static_cast<std::size_t>(y) * info.stride,
                    static_cast<std::size_t>(info.width) * 4);
    // Tells cairo the pixels were changed behind its back, before it draws on them.
    cairo_surface_mark_dirty(image.get());
    if (!standing.empty()) {
        cairo_t* cairo = cairo_create(image.get());
        draw_bitmaps(cairo, standing, info.width, info.height);
        draw_text(cairo, standing, look, info.width, info.height);
        cairo_destroy(cairo);
        cairo_surface_flush(image.get());
    }
    return image;
}

}  // namespace platform::desktop
