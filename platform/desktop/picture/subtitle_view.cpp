#include "platform/desktop/picture/subtitle_view.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::desktop {

namespace {

// Text a little over a twentieth of the picture's height: readable from the sofa, and two lines
// leave most of the picture free.
constexpr double text_share = 0.055;
constexpr double smallest_text = 12;  // pixels
// Room kept between the text and the picture's edges (or the bar), as a share of the picture's height.
constexpr double edge_share = 0.04;

// The picture is not mirrored in a right-to-left locale, and neither are the places on it: a line
// that asks for the left side, or a bitmap at its canvas's x, is placed left to right whatever the
// window's direction. A line's text still takes the direction of its first strong letter (Pango's
// own), so Hebrew reads right to left and centred as ever.
void place_as_the_picture(GtkWidget* widget) { gtk_widget_set_direction(widget, GTK_TEXT_DIR_LTR); }

void style_line(GtkWidget* label) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        // A dark outline all round, so the text reads on any picture.
        gtk_css_provider_load_from_data(css,
                                        "label.subtitle { color: white; text-shadow: "
                                        "-2px -2px 1px black, 2px -2px 1px black, -2px 2px 1px black, "
                                        "2px 2px 1px black, 0 0 3px black; }",
                                        -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
    gtk_widget_add_css_class(label, "subtitle");
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
    gtk_widget_set_can_target(label, FALSE);  // clicks go through to the picture
    place_as_the_picture(label);
    gtk_widget_set_visible(label, FALSE);
}

std::string text_of(media::timed_sample const& cue) {
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    if (failed(cue.sample->GetData(&data, &size))) {
        (void)GetRestrictedErrorInfo();
        return {};
    }
    return {reinterpret_cast<char const*>(data), size};
}

// The row of a keypad position (0 bottom, 1 middle, 2 top) and its side.
int row_of(int alignment) { return alignment >= 7 ? 2 : alignment >= 4 ? 1 : 0; }
GtkAlign side_of(int alignment) {
    int column = (alignment - 1) % 3;
    return column == 0 ? GTK_ALIGN_START : column == 2 ? GTK_ALIGN_END : GTK_ALIGN_CENTER;
}

}  // namespace

subtitle_view::subtitle_view(GtkOverlay* area) : area_{area} {
    for (auto*& line : lines_) {
        line = gtk_label_new("");
        style_line(line);
        gtk_overlay_add_overlay(area_, line);
    }
}

void subtitle_view::show(std::vector<media::timed_sample> const& standing, geometry const& where) {
    std::vector<media::IMediaStreamSample*> now;
    for (auto const& cue : standing) now.push_back(cue.sample.get());
    if (now == shown_ && where == laidOut_) return;
    shown_ = std::move(now);
    laidOut_ = where;
    lay_out_text(standing, where);
    lay_out_pictures(standing, where);
}

void subtitle_view::lay_out_text(std::vector<media::timed_sample> const& standing, geometry const& where) {
    std::string rows[3];
    int alignments[3] = {2, 5, 8};
    bool any[3] = {};
    for (auto const& cue : standing) {
        if (cue.info.width > 0) continue;
        int row = row_of(cue.info.alignment);
        std::string text = text_of(cue);
        if (text.empty()) continue;
        if (!any[row]) alignments[row] = cue.info.alignment;
        rows[row] += (any[row] ? "\n" : "") + text;
        any[row] = true;
    }
    double pixels = std::max(smallest_text, where.height * text_share);
    int edge = static_cast<int>(std::lround(where.height * edge_share));
    for (int row = 0; row < 3; ++row) {
        GtkWidget* line = lines_[row];
        if (!any[row]) {
            gtk_widget_set_visible(line, FALSE);
            continue;
        }
        gtk_label_set_markup(GTK_LABEL(line), rows[row].c_str());
        PangoAttrList* size = pango_attr_list_new();
        pango_attr_list_insert(size, pango_attr_size_new_absolute(static_cast<int>(pixels * PANGO_SCALE)));
        gtk_label_set_attributes(GTK_LABEL(line), size);
        pango_attr_list_unref(size);
        // Within the picture, not over the black beside it, and never under the bar.
        int left = static_cast<int>(std::lround(where.x)) + edge;
        int width = std::max(1, static_cast<int>(std::lround(where.width)) - 2 * edge);
        gtk_widget_set_halign(line, side_of(alignments[row]));
        gtk_widget_set_margin_start(line, left);
        gtk_widget_set_margin_end(line, std::max(0, gtk_widget_get_width(GTK_WIDGET(area_)) - left - width));
        double bottom_gap = gtk_widget_get_height(GTK_WIDGET(area_)) - (where.y + where.height);
        int above_bottom = std::max(where.bar + edge / 2, static_cast<int>(std::lround(bottom_gap)) + edge);
        int below_top = static_cast<int>(std::lround(where.y)) + edge;
        gtk_widget_set_valign(line, row == 0 ? GTK_ALIGN_END : row == 2 ? GTK_ALIGN_START : GTK_ALIGN_CENTER);
        gtk_widget_set_margin_bottom(line, row == 0 ? above_bottom : 0);
        gtk_widget_set_margin_top(line, row == 2 ? below_top : 0);
        gtk_widget_set_visible(line, TRUE);
    }
}

void subtitle_view::lay_out_pictures(std::vector<media::timed_sample> const& standing, geometry const& where) {
    std::size_t used = 0;
    for (auto const& cue : standing) {
        auto const& info = cue.info;
        if (info.width <= 0 || info.height <= 0 || info.canvasWidth <= 0 || info.canvasHeight <= 0) continue;
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        if (failed(cue.sample->GetData(&data, &size))) {
            (void)GetRestrictedErrorInfo();
            continue;
        }
        if (size < static_cast<std::size_t>(info.stride) * info.height) continue;
        if (used == pictures_.size()) {
            GtkWidget* picture = gtk_picture_new();
            gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_FILL);
            gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
            gtk_widget_set_halign(picture, GTK_ALIGN_START);
            gtk_widget_set_valign(picture, GTK_ALIGN_START);
            gtk_widget_set_can_target(picture, FALSE);
            place_as_the_picture(picture);
            gtk_overlay_add_overlay(area_, picture);
            pictures_.push_back(picture);
        }
        GtkWidget* picture = pictures_[used++];
        GBytes* bytes = g_bytes_new(data, static_cast<gsize>(info.stride) * info.height);
        // BGRA bytes with straight alpha, as the component gives them.
        GdkTexture* texture = gdk_memory_texture_new(info.width, info.height, GDK_MEMORY_B8G8R8A8, bytes,
                                                     static_cast<gsize>(info.stride));
        g_bytes_unref(bytes);
        gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(texture));
        g_object_unref(texture);
        double scale_x = where.width / info.canvasWidth, scale_y = where.height / info.canvasHeight;
        gtk_widget_set_margin_start(picture, static_cast<int>(std::lround(where.x + info.left * scale_x)));
        gtk_widget_set_margin_top(picture, static_cast<int>(std::lround(where.y + info.top * scale_y)));
        gtk_widget_set_size_request(picture, std::max(1, static_cast<int>(std::lround(info.width * scale_x))),
                                    std::max(1, static_cast<int>(std::lround(info.height * scale_y))));
        gtk_widget_set_visible(picture, TRUE);
    }
    for (std::size_t i = used; i < pictures_.size(); ++i) {
        gtk_picture_set_paintable(GTK_PICTURE(pictures_[i]), nullptr);
        gtk_widget_set_visible(pictures_[i], FALSE);
    }
}

}  // namespace platform::desktop
