#include "platform/desktop/media_element_presenter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/desktop/picture_placement.h"
#include "platform/desktop/playback_actions.h"
#include "platform/desktop/video_paintable.h"
#include "platform/desktop/window_presenter.h"

namespace platform::desktop {

namespace {

constexpr int minimum_width = 320;
constexpr int minimum_height = 180;
constexpr char presenter_key[] = "tavolinquester-media-element-presenter";
// Short stalls come and go while a stream plays; only one that lasts is worth telling the user.
constexpr guint buffering_notice_ms = 1000;

// A label the feedback shows over the picture: it must not take the clicks meant for the area.
GtkWidget* overlay_label(char const* css_class) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_can_target(label, FALSE);
    gtk_widget_add_css_class(label, css_class);
    return label;
}

}  // namespace

media_element_presenter::media_element_presenter(com_ptr<media::MediaElement> const& element)
    : presenter{element, gtk_overlay_new()},
      element_{element},
      paintable_{gobject_ptr<GdkPaintable>::adopt(video_paintable_new())},
      picture_{gtk_picture_new()},
      status_{overlay_label("title-2")},
      card_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 6)},
      cardTitle_{overlay_label("title-1")},
      cardDuration_{overlay_label("title-3")},
      controls_{element, widget()},
      click_{gtk_gesture_click_new()} {
    GtkWidget* overlay = widget();
    GtkWidget* area = picture_;
    gtk_overlay_set_child(GTK_OVERLAY(overlay), area);
    // "osd" gives the labels a dark backing and light text, readable over a black or moving picture.
    gtk_widget_add_css_class(status_, "osd");
    gtk_widget_set_halign(status_, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(status_, GTK_ALIGN_CENTER);
    gtk_widget_set_visible(status_, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), status_);
    gtk_widget_add_css_class(card_, "osd");
    gtk_widget_set_can_target(card_, FALSE);
    gtk_widget_set_halign(card_, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(card_, GTK_ALIGN_CENTER);
    gtk_label_set_wrap(GTK_LABEL(cardTitle_), TRUE);
    gtk_label_set_justify(GTK_LABEL(cardTitle_), GTK_JUSTIFY_CENTER);
    gtk_box_append(GTK_BOX(card_), cardTitle_);
    gtk_box_append(GTK_BOX(card_), cardDuration_);
    gtk_widget_set_visible(card_, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), card_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls_.widget());
    // The paintable has no size of its own: the picture takes the area it is given and draws it whole.
    gtk_picture_set_paintable(GTK_PICTURE(area), paintable_.get());
    gtk_picture_set_can_shrink(GTK_PICTURE(area), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(area), GTK_CONTENT_FIT_FILL);
    gtk_widget_set_size_request(area, minimum_width, minimum_height);
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_widget_set_focusable(area, TRUE);
    accessible_label(area, "Media");
    gtk_widget_set_hexpand(overlay, TRUE);
    gtk_widget_set_vexpand(overlay, TRUE);
    g_object_set_data(G_OBJECT(overlay), presenter_key, this);
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(click_));
    pressed_ = connect<&media_element_presenter::on_pressed>(click_, "pressed", this);
    element->output(media_);
    watch();
}

media_element_presenter::~media_element_presenter() {
    if (tick_) gtk_widget_remove_tick_callback(picture_, tick_);
    stop_buffering_timer();
    // The widget may outlive the presenter for a moment inside its parent: it must not lead back here.
    g_object_set_data(G_OBJECT(widget()), presenter_key, nullptr);
}

media_element_presenter* media_element_presenter::of(GtkWidget* widget) noexcept {
    return static_cast<media_element_presenter*>(g_object_get_data(G_OBJECT(widget), presenter_key));
}

void media_element_presenter::toggle_play() { desktop::toggle_play(*element_); }

void media_element_presenter::seek_by(std::int64_t microseconds) { desktop::seek_by(*element_, microseconds); }

void media_element_presenter::volume_by(double step) { desktop::volume_by(*element_, step); }

void media_element_presenter::toggle_mute() { desktop::toggle_mute(*element_); }

void media_element_presenter::changed(std::u16string_view property) {
    controls_.changed(property);
    if (property != u"CurrentState") return;
    follow_frames(element_->CurrentState() != media::MediaElementState::Closed);
    // Once a new source opened and plays, the keys belong to it: the page's pane is closed by then.
    auto state = element_->CurrentState();
    if (state == media::MediaElementState::Opening) {
        focusOnPlay_ = true;
    } else if (focusOnPlay_ && (state == media::MediaElementState::Playing || state == media::MediaElementState::Paused)) {
        focusOnPlay_ = false;
        gtk_widget_grab_focus(picture_);
    } else if (state == media::MediaElementState::Closed) {
        focusOnPlay_ = false;
    }
    // Media without pictures has begun to sound once it plays: its first state after opening.
    bool begun = state == media::MediaElementState::Playing || state == media::MediaElementState::Paused;
    if (opening_ && begun && !element_->description().hasVideo) opening_ = false;
    show_feedback(state);
    show_audio_card(state);
    keep_awake(state);
}

void media_element_presenter::show_feedback(media::MediaElementState state) {
    using media::MediaElementState;
    // Opening lasts until the first picture or sound (see on_tick); paused or closed, none is coming.
    if (state == MediaElementState::Opening) opening_ = true;
    else if (state == MediaElementState::Paused || state == MediaElementState::Closed || state == MediaElementState::Stopped)
        opening_ = false;
    if (state != MediaElementState::Buffering) stop_buffering_timer();
    if (opening_) {
        // Buffering before the first picture is still part of opening, as far as the user can tell.
        gtk_label_set_text(GTK_LABEL(status_), "Opening…");
        gtk_widget_set_visible(status_, TRUE);
    } else if (state == MediaElementState::Buffering) {
        if (!bufferingTimer_ && !gtk_widget_get_visible(status_))
            bufferingTimer_ = g_timeout_add(buffering_notice_ms, &media_element_presenter::on_buffering_lasted, this);
    } else {
        gtk_widget_set_visible(status_, FALSE);
    }
}

void media_element_presenter::opened() {
    opening_ = false;
    auto state = element_->CurrentState();
    show_feedback(state);
    show_audio_card(state);
}

gboolean media_element_presenter::on_buffering_lasted(gpointer data) {
    auto* self = static_cast<media_element_presenter*>(data);
    self->bufferingTimer_ = 0;
    gtk_label_set_text(GTK_LABEL(self->status_), "Buffering…");
    gtk_widget_set_visible(self->status_, TRUE);
    return G_SOURCE_REMOVE;
}

void media_element_presenter::stop_buffering_timer() noexcept {
    if (bufferingTimer_) g_source_remove(bufferingTimer_);
    bufferingTimer_ = 0;
}

void media_element_presenter::show_audio_card(media::MediaElementState state) {
    using media::MediaElementState;
    // The description belongs to the source once it opened; while opening or closed it may be the
    // last source's.
    bool known = state == MediaElementState::Playing || state == MediaElementState::Paused ||
                 state == MediaElementState::Buffering || state == MediaElementState::Stopped;
    auto const& description = element_->description();
    bool audio_only = known && !opening_ && description.hasAudio && !description.hasVideo;
    if (audio_only) {
        // The tag names the media, else where it came from, else a plain word.
        hstring const& named = !description.title.empty() ? description.title : description.name;
        std::string title = named.empty() ? std::string{"Audio"} : utf8(named);
        gtk_label_set_text(GTK_LABEL(cardTitle_), title.c_str());
        std::string length = description.durationMicroseconds > 0 ? clock_text(description.durationMicroseconds) : "";
        gtk_label_set_text(GTK_LABEL(cardDuration_), length.c_str());
        gtk_widget_set_visible(cardDuration_, !length.empty());
    }
    gtk_widget_set_visible(card_, audio_only);
}

void media_element_presenter::keep_awake(media::MediaElementState state) {
    // Only moving pictures need the screen: sound plays on with the screen blanked. A wait for data
    // is part of watching.
    bool playing = state == media::MediaElementState::Playing || state == media::MediaElementState::Buffering;
    if (playing && element_->description().hasVideo) {
        GtkRoot* root = gtk_widget_get_root(widget());
        awake_.hold(root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, "Playing video");
    } else {
        awake_.release();
    }
}

void media_element_presenter::on_pressed(gint presses, double, double) {
    gtk_widget_grab_focus(picture_);
    if (presses != 2) return;
    if (GtkRoot* root = gtk_widget_get_root(widget()); root && GTK_IS_WINDOW(root)) toggle_fullscreen(GTK_WINDOW(root));
}

// Frames are followed only while the element has a source: an idle player costs nothing a frame.
void media_element_presenter::follow_frames(bool on) {
    if (on && !tick_) {
        // The engine asks for the area's size as it opens, possibly before the first frame ticks.
        report_area_size();
        tick_ = gtk_widget_add_tick_callback(picture_, &media_element_presenter::on_tick, this, nullptr);
    } else if (!on && tick_) {
        gtk_widget_remove_tick_callback(picture_, tick_);
        tick_ = 0;
        // What the closing left (black, after a failure) is still to be shown.
        if (auto change = media_->pictures()->take_next()) show_change(*change, gtk_widget_get_scale_factor(picture_));
    }
}

GskRenderer* media_element_presenter::renderer() const {
    GtkNative* native = gtk_widget_get_native(picture_);
    return native ? gtk_native_get_renderer(native) : nullptr;
}

// The cairo renderer draws cairo nodes over our bytes cheapest; GL renderers take textures.
bool media_element_presenter::textures() const {
    GskRenderer* drawing = renderer();
    return drawing && !GSK_IS_CAIRO_RENDERER(drawing);
}

void media_element_presenter::show_change(media::picture_queue::change const& change, int scale) {
    show_picture(change.cleared ? screen_picture{} : screen_picture{change.picture.sample, change.picture.info}, scale);
}

void media_element_presenter::show_picture(screen_picture const& picture, int scale) {
    if (!put_picture(picture, scale)) video_paintable_show(paintable_.get(), picture, scale, textures());
}

// With the cairo renderer on X11 the picture goes onto the window as it is, and GTK draws only what
// lies over it: the cheapest way to show a moving picture in software.
bool media_element_presenter::put_picture(screen_picture const& picture, int scale) {
    GskRenderer* drawing = renderer();
    std::uint8_t const* data = picture.bytes();
    if (!data || !drawing || !GSK_IS_CAIRO_RENDERER(drawing)) return false;
    auto const& info = picture.info;
    graphene_rect_t bounds =
        picture_bounds(gtk_widget_get_width(picture_), gtk_widget_get_height(picture_), info.width, info.height, scale);
    // Only a picture shown 1:1 can be put as it is.
    if (std::lround(bounds.size.width * scale) != info.width || std::lround(bounds.size.height * scale) != info.height)
        return false;
    auto placement = place_picture(picture_, bounds, scale);
    if (!placement) return false;
    if (!output_ || !output_->serves(picture_)) {
        GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(picture_));
        if (refused_.get() == surface) return false;
        output_ = x11_picture_output::for_widget(picture_);
        if (!output_) {
            refused_ = gobject_ptr<GdkSurface>::retain(surface);
            return false;
        }
    }
    if (!output_->put(data, info.width, info.height, info.stride, placement->x, placement->y, placement->visible))
        return false;
    video_paintable_show_put(paintable_.get(), picture, scale, std::move(placement->covered));
    return true;
}

void media_element_presenter::report_area_size() {
    int scale = gtk_widget_get_scale_factor(picture_);
    media_->area_size(gtk_widget_get_width(picture_) * scale, gtk_widget_get_height(picture_) * scale);
}

// The picture due at this frame; GTK's frame time and the playback clock both count the monotonic clock.
gboolean media_element_presenter::on_tick(GtkWidget* area, GdkFrameClock* clock, gpointer data) {
    auto* self = static_cast<media_element_presenter*>(data);
    gint64 frameTime = gdk_frame_clock_get_frame_time(clock);
    self->controls_.tick(frameTime);
    self->report_area_size();
    auto change = self->media_->pictures()->take(frameTime);
    if (!change) return G_SOURCE_CONTINUE;
    self->show_change(*change, gtk_widget_get_scale_factor(area));
    // Taking away the last source's picture is no first picture.
    if (self->opening_ && !change->cleared) self->opened();
    return G_SOURCE_CONTINUE;
}

}  // namespace platform::desktop
