#include "platform/desktop/chrome/transport_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/chrome/seek_bar.h"
#include "platform/desktop/chrome/track_labels.h"
#include "platform/desktop/media_actions.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/window_lookups.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// Below this width of the area the bar leaves out its volume slider.
constexpr int narrowest_with_volume = 560;

using media::MediaElementState;

// The time played has room for at least "0:00".
constexpr unsigned clock_chars = 4;
// The time played is read a few times a second: often enough for a clock that shows seconds.
constexpr std::int64_t refresh_us = 200'000;

// A control that does not take the focus from the video area when it is clicked.
GtkWidget* bar_button(char const* icon) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_focus_on_click(button, FALSE);
    return button;
}

GtkWidget* bar_scale(double top, double step) {
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, top, step);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    // Reached by Tab like every control; focused, its arrow keys change its own value.
    gtk_widget_set_valign(scale, GTK_ALIGN_CENTER);
    return scale;
}

GtkWidget* time_label() {
    GtkWidget* label = gtk_label_new("0:00");
    gtk_widget_add_css_class(label, "numeric");  // figures of one width: the clock does not jitter
    return label;
}

// The time played changes every second. A label would ask the whole window for a new layout each
// time, and on X11 each such layout costs several round trips to the server for the window's
// geometry and its monitor's work area. An inscription is sized by a count of characters, not by its
// text, so a new time only redraws it.
GtkWidget* clock_inscription() {
    GtkWidget* clock = gtk_inscription_new("0:00");
    gtk_widget_add_css_class(clock, "numeric");
    gtk_inscription_set_min_chars(GTK_INSCRIPTION(clock), clock_chars);
    gtk_inscription_set_nat_chars(GTK_INSCRIPTION(clock), clock_chars);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(clock), 1);
    return clock;
}

// What a control is called, for its tooltip and for a screen reader alike.
void name_control(GtkWidget* control, char const* name) {
    gtk_widget_set_tooltip_text(control, name);
    accessible_label(control, name);
}

bool has_media(MediaElementState state) { return state != MediaElementState::Closed && state != MediaElementState::Opening; }

}  // namespace

transport_controls::transport_controls(com_ptr<media::MediaElement> element, GtkWidget* area, GtkWidget* picture)
    : element_{std::move(element)},
      area_{area},
      picture_{picture},
      bar_{gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6)},
      previous_{bar_button("media-skip-backward-symbolic")},
      play_{bar_button("media-playback-start-symbolic")},
      next_{bar_button("media-skip-forward-symbolic")},
      elapsed_{clock_inscription()},
      seek_{seek_bar_new()},
      length_{time_label()},
      tracks_{element_, picture},
      previews_{[this] { seek_bar_preview_ready(seek_); }},
      mute_{bar_button("audio-volume-medium-symbolic")},
      volume_{bar_scale(100, 5)},  // in percent, as a screen reader says it
      fullscreen_{bar_button("view-fullscreen-symbolic")},
      areaMotion_{gtk_event_controller_motion_new()},
      barMotion_{gtk_event_controller_motion_new()} {
    gtk_widget_add_css_class(bar_, "osd");
    gtk_widget_add_css_class(bar_, "toolbar");
    gtk_widget_set_valign(bar_, GTK_ALIGN_END);
    gtk_widget_set_hexpand(seek_, TRUE);
    gtk_widget_set_valign(seek_, GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(volume_, 90, -1);
    for (GtkWidget* part :
         {previous_, play_, next_, elapsed_, seek_, length_, tracks_.widget(), mute_, volume_, fullscreen_})
        gtk_box_append(GTK_BOX(bar_), part);
    gtk_widget_set_focusable(seek_, TRUE);  // reached by Tab; its arrow keys are the window's, which seek
    name_control(seek_, foundation::translated("Seek"));
    name_control(previous_, foundation::translated("Previous"));
    name_control(next_, foundation::translated("Next"));
    name_control(volume_, foundation::translated("Volume"));
    gtk_widget_set_tooltip_text(elapsed_, foundation::translated("Time played"));
    gtk_widget_set_tooltip_text(length_, foundation::translated("Length"));

    playClicked_ = connect<&transport_controls::on_play_clicked>(play_, "clicked", this);
    previousClicked_ = connect<&transport_controls::on_previous_clicked>(previous_, "clicked", this);
    nextClicked_ = connect<&transport_controls::on_next_clicked>(next_, "clicked", this);
    seekChanged_ = connect<&transport_controls::on_seek>(seek_, "change-value", this);
    seek_bar_set_preview(seek_, [this](double seconds, int scale) -> GdkPaintable* {
        return GDK_PAINTABLE(previews_.at(static_cast<std::int64_t>(seconds * 1e6), scale));
    });
    muteClicked_ = connect<&transport_controls::on_mute_clicked>(mute_, "clicked", this);
    volumeChanged_ = connect<&transport_controls::on_volume>(volume_, "change-value", this);
    fullscreenClicked_ = connect<&transport_controls::on_fullscreen_clicked>(fullscreen_, "clicked", this);
    gtk_widget_add_controller(area_, areaMotion_);
    moved_ = connect<&transport_controls::on_motion>(areaMotion_, "motion", this);
    gtk_widget_add_controller(bar_, barMotion_);
    // Capture phase: the hidden bar shows before Tab looks for the next control, or it would find none.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    gtk_widget_add_controller(area_, keys);
    areaKeys_ = keys;
    tabbed_ = connect<&transport_controls::on_key>(keys, "key-pressed", this);

    show_state();
    show_queue();
    show_volume();
    show_fullscreen(false);
    show_bar(true);
}

transport_controls::~transport_controls() {
    // The area may outlive the bar's owner for a moment: it must not keep a hidden pointer or the controllers.
    gtk_widget_set_cursor(area_, nullptr);
    moved_.disconnect();
    tabbed_.disconnect();
    gtk_widget_remove_controller(area_, areaMotion_);
    gtk_widget_remove_controller(area_, areaKeys_);
}

void transport_controls::changed(std::u16string_view property) {
    tracks_.changed(property);
    if (property == u"CurrentState") {
        previews_.follow(element_->source());
        show_state();
        // Closed, the frames are no longer followed: nothing would bring a hidden pointer back.
        // Paused, the controls stay up, as they do in a web page's player.
        auto state = element_->CurrentState();
        show_bar(!hidden_ || state == MediaElementState::Closed || state == MediaElementState::Paused);
    } else if (property == u"Volume" || property == u"IsMuted") {
        show_volume();
    } else if (property == u"Queue") {
        show_queue();
    } else if (property == u"AreTransportControlsEnabled") {
        show_bar(!hidden_);
    }
}

void transport_controls::show_state() {
    auto state = element_->CurrentState();
    // Buffering is playing that waits: the button still pauses it.
    bool playing = state == MediaElementState::Playing || state == MediaElementState::Buffering;
    gtk_button_set_icon_name(GTK_BUTTON(play_), playing ? "media-playback-pause-symbolic" : "media-playback-start-symbolic");
    name_control(play_, playing ? foundation::translated("Pause") : foundation::translated("Play"));
    gtk_widget_set_sensitive(play_, state != MediaElementState::Closed);

    // The description is the current source's once it has opened.
    auto const& description = element_->description();
    std::int64_t length = has_media(state) ? description.durationMicroseconds : 0;
    bool seekable = length > 0 && description.canSeek;
    seek_bar_set_upper(seek_, seekable ? static_cast<double>(length) / 1e6 : 0);
    std::vector<seek_bar_chapter> chapters;
    if (seekable)
        for (auto const& chapter : element_->Chapters())
            chapters.push_back({static_cast<double>(chapter.startMicroseconds) / 1e6,
                                chapter_label(chapter, static_cast<int>(chapters.size()))});
    seek_bar_set_chapters(seek_, std::move(chapters));
    gtk_widget_set_sensitive(seek_, seekable);
    // A live stream has no length to show.
    std::string lengthText = length > 0 ? clock_text(length) : "";
    gtk_label_set_text(GTK_LABEL(length_), lengthText.c_str());
    gtk_widget_set_visible(length_, !lengthText.empty());
    clockChars_ = static_cast<unsigned>(lengthText.size());
    show_position(true);
}

void transport_controls::show_volume() {
    double volume = element_->Volume();
    bool muted = element_->IsMuted();
    char const* icon = muted || volume <= 0      ? "audio-volume-muted-symbolic"
                       : volume < 1.0 / 3        ? "audio-volume-low-symbolic"
                       : volume < 2.0 / 3        ? "audio-volume-medium-symbolic"
                                                 : "audio-volume-high-symbolic";
    gtk_button_set_icon_name(GTK_BUTTON(mute_), icon);
    name_control(mute_, muted ? foundation::translated("Unmute") : foundation::translated("Mute"));
    // Setting a range's value is not the user changing it: "change-value" stays silent.
    gtk_range_set_value(GTK_RANGE(volume_), volume * 100);
}

void transport_controls::show_position(bool always) {
    std::int64_t position = has_media(element_->CurrentState()) ? element_->Position() : 0;
    std::string text = clock_text(position);
    if (always || text != elapsedShown_) {
        // Room for as many characters as the length has, or the time once it outgrows that (a live
        // stream's hour): only then does the bar's layout change.
        auto chars = std::max({clock_chars, clockChars_, static_cast<unsigned>(text.size())});
        if (chars != gtk_inscription_get_min_chars(GTK_INSCRIPTION(elapsed_))) {
            gtk_inscription_set_min_chars(GTK_INSCRIPTION(elapsed_), chars);
            gtk_inscription_set_nat_chars(GTK_INSCRIPTION(elapsed_), chars);
        }
        gtk_inscription_set_text(GTK_INSCRIPTION(elapsed_), text.c_str());
        elapsedShown_ = std::move(text);
    }
    tracks_.follow(position);
    double seconds = static_cast<double>(position) / 1e6;
    // Moving the slider by less than it can show would only cost a redraw: a tenth of a second, or
    // a pixel's worth of the media, which for a film is many seconds.
    int width = gtk_widget_get_width(seek_);
    double pixel = width > 0 ? seek_bar_get_upper(seek_) / width : 0;
    if (always || std::abs(seek_bar_get_value(seek_) - seconds) >= std::max(0.1, pixel))
        seek_bar_set_value(seek_, seconds);
}

void transport_controls::show_fullscreen(bool on) {
    fullscreen_on_ = on;
    gtk_button_set_icon_name(GTK_BUTTON(fullscreen_), on ? "view-restore-symbolic" : "view-fullscreen-symbolic");
    name_control(fullscreen_, on ? foundation::translated("Leave full screen") : foundation::translated("Full screen"));
}

void transport_controls::show_bar(bool visible) {
    hidden_ = !visible;
    // Without media there is nothing to control.
    bool media = element_->CurrentState() != MediaElementState::Closed;
    gtk_widget_set_visible(bar_, visible && media && element_->AreTransportControlsEnabled());
    if (visible)
        gtk_widget_set_cursor(area_, nullptr);
    else
        gtk_widget_set_cursor_from_name(area_, "none");
}

void transport_controls::tick(std::int64_t now_us) {
    if (now_us - lastRefresh_us_ >= refresh_us) {
        lastRefresh_us_ = now_us;
        show_position(false);
    }
    // In a narrow area the volume slider goes first (the mute button stays), so that the seek bar
    // and the full-screen button keep their room.
    gtk_widget_set_visible(volume_, gtk_widget_get_width(area_) >= narrowest_with_volume);
    GtkWindow* shown_in = window();
    bool fullscreen = shown_in && is_fullscreen(shown_in);
    if (fullscreen != fullscreen_on_) {
        show_fullscreen(fullscreen);
        lastMotion_us_ = now_us;  // the three seconds count from the change
        if (!fullscreen && hidden_) show_bar(true);
    }
    if (std::exchange(motionSeen_, false)) {
        lastMotion_us_ = now_us;
        if (hidden_) show_bar(true);
    }
    bool resting = now_us - lastMotion_us_ >= hide_after_us;
    bool onBar = gtk_event_controller_motion_contains_pointer(GTK_EVENT_CONTROLLER_MOTION(barMotion_));
    bool playing = element_->CurrentState() == MediaElementState::Playing;
    // Nor while a control of the bar has the keyboard focus: Tab is going along it.
    bool focusOnBar = gtk_widget_get_focus_child(bar_) != nullptr;
    if (fullscreen && resting && playing && !hidden_ && !onBar && !focusOnBar) show_bar(false);
}

GtkWindow* transport_controls::window() const {
    GtkRoot* root = gtk_widget_get_root(area_);
    return root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// A button clicked with the pointer leaves the focus where it was, which may be on the tracks
// menu's button: the keys go to the picture instead, so that Space pauses. A button pressed from
// the keyboard keeps the focus, and Tab goes on from there.
void transport_controls::keys_to_picture(GtkWidget* clicked) {
    if (!gtk_widget_has_focus(clicked)) gtk_widget_grab_focus(picture_);
}

// Next and previous are there only while the queue has more than one entry; next only leads
// somewhere before the last (or round, repeating the whole queue).
void transport_controls::show_queue() {
    auto const& queue = queue_playback::get().queue();
    bool shown = queue.size() > 1;
    gtk_widget_set_visible(previous_, shown);
    gtk_widget_set_visible(next_, shown);
    gtk_widget_set_sensitive(next_, queue.has_next());
}

void transport_controls::on_previous_clicked() {
    keys_to_picture(previous_);
    queue_playback::get().previous();
}

void transport_controls::on_next_clicked() {
    keys_to_picture(next_);
    queue_playback::get().next();
}

void transport_controls::on_play_clicked() {
    keys_to_picture(play_);
    toggle_play(*element_);
}

gboolean transport_controls::on_seek(GtkScrollType, double value) {
    seek_to(*element_, static_cast<std::int64_t>(std::llround(value * 1e6)));
    lastRefresh_us_ = 0;  // show where it went at the next frame
    return FALSE;
}

void transport_controls::on_mute_clicked() {
    keys_to_picture(mute_);
    toggle_mute(*element_);
}

gboolean transport_controls::on_volume(GtkScrollType, double percent) {
    double value = std::clamp(percent, 0.0, 100.0) / 100;
    element_->Volume(value);
    // Turning the volume up is asking to hear it.
    if (value > 0 && element_->IsMuted()) element_->IsMuted(false);
    return FALSE;
}

void transport_controls::on_fullscreen_clicked() {
    keys_to_picture(fullscreen_);
    if (GtkWindow* shown_in = window()) toggle_fullscreen(shown_in);
}

// Tab in full screen goes along the bar, which a resting pointer had hidden: it shows, as for a move.
gboolean transport_controls::on_key(guint keyval, guint, GdkModifierType) {
    if (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab) {
        motionSeen_ = true;  // the three seconds count again from here
        if (hidden_) show_bar(true);
    }
    return FALSE;  // Tab goes on to move the focus
}

void transport_controls::on_motion(double x, double y) {
    // X reports a motion when the window under a resting pointer changes: only a real move counts.
    if (x == pointerX_ && y == pointerY_) return;
    pointerX_ = x;
    pointerY_ = y;
    motionSeen_ = true;
}

}  // namespace platform::desktop
