#include "platform/desktop/chrome/media_feedback.h"

#include <string>

#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/window_lookups.h"
#include "platform/foundation/translation.h"
#include "platform/xaml/element_tree.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

namespace {

// Short stalls come and go while a stream plays; only one that lasts is worth telling the user.
constexpr guint buffering_notice_ms = 1000;
// A cover fills the area but for a margin, and for the bar along its bottom.
constexpr int cover_margin = 24;
constexpr int cover_margin_bottom = 72;

// A label the feedback shows over the picture: it must not take the clicks meant for the area.
GtkWidget* overlay_label(char const* css_class, GtkAccessibleRole role = GTK_ACCESSIBLE_ROLE_LABEL) {
    auto* label = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", role, nullptr));
    gtk_widget_set_can_target(label, FALSE);
    gtk_widget_add_css_class(label, css_class);
    return label;
}

// Over the area, centred across it, at `valign`; hidden until there is something to say. "osd" gives
// it a dark backing and light text, readable over a black or moving picture.
void place_over(GtkOverlay* area, GtkWidget* widget, GtkAlign valign) {
    gtk_widget_add_css_class(widget, "osd");
    gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(widget, valign);
    gtk_widget_set_visible(widget, FALSE);
    gtk_overlay_add_overlay(area, widget);
}

// Shows a message a screen reader should say as it appears, or hides the label when it is empty.
// GTK 4.8 has no announcements of its own (no live regions, no "announcement" event), and a label
// that is shown or hidden sends nothing at all over AT-SPI (no showing, no children-changed). What
// does reach a reader is a name that changes on a node it has already seen: GTK sends
// object:property-change:accessible-name with the role (a status bar, or an alert for the
// notices). So the labels stay in the tree, hidden by their opacity, and take the message as name.
void show_message(GtkWidget* label, char const* text) {
    gtk_label_set_text(GTK_LABEL(label), text);
    gtk_accessible_update_property(GTK_ACCESSIBLE(label), GTK_ACCESSIBLE_PROPERTY_LABEL, text, -1);
    gtk_widget_set_opacity(label, *text ? 1 : 0);
}

bool message_shown(GtkWidget* label) { return gtk_widget_get_opacity(label) > 0; }

// A message label over the area, at `valign`, empty until there is something to say.
void place_message(GtkOverlay* area, GtkWidget* label, GtkAlign valign) {
    place_over(area, label, valign);
    gtk_widget_set_visible(label, TRUE);
    show_message(label, "");
}

}  // namespace

media_feedback::media_feedback(GtkOverlay* area)
    : area_{area},
      status_{overlay_label("title-2", GTK_ACCESSIBLE_ROLE_STATUS)},
      card_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 6)},
      cardTitle_{overlay_label("title-1")},
      cardArtist_{overlay_label("title-3")},
      cardAlbum_{overlay_label("title-4")},
      cardDuration_{overlay_label("title-3")},
      notice_{overlay_label("heading", GTK_ACCESSIBLE_ROLE_ALERT)},
      empty_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 12)} {
    place_message(area, status_, GTK_ALIGN_CENTER);
    gtk_widget_set_can_target(card_, FALSE);
    gtk_label_set_wrap(GTK_LABEL(cardTitle_), TRUE);
    gtk_label_set_justify(GTK_LABEL(cardTitle_), GTK_JUSTIFY_CENTER);
    gtk_widget_set_visible(cover_.widget(), FALSE);
    gtk_box_append(GTK_BOX(card_), cover_.widget());
    gtk_box_append(GTK_BOX(card_), cardTitle_);
    for (GtkWidget* line : {cardArtist_, cardAlbum_}) {
        gtk_label_set_wrap(GTK_LABEL(line), TRUE);
        gtk_label_set_justify(GTK_LABEL(line), GTK_JUSTIFY_CENTER);
        gtk_box_append(GTK_BOX(card_), line);
    }
    gtk_box_append(GTK_BOX(card_), cardDuration_);
    place_over(area, card_, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(notice_, 12);
    gtk_label_set_wrap(GTK_LABEL(notice_), TRUE);
    gtk_label_set_justify(GTK_LABEL(notice_), GTK_JUSTIFY_CENTER);
    place_message(area, notice_, GTK_ALIGN_START);
    // With nothing to show the area says what to do, and offers to do it: the page's own open-file
    // button, or its address box.
    GtkWidget* hint = gtk_label_new(foundation::translated("Open a file or type an address"));
    gtk_widget_add_css_class(hint, "title-2");
    gtk_box_append(GTK_BOX(empty_), hint);
    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_halign(actions, GTK_ALIGN_CENTER);
    GtkWidget* open_file = gtk_button_new_with_label(foundation::translated("Open a file\u2026"));
    GtkWidget* type_address = gtk_button_new_with_label(foundation::translated("Type an address"));
    gtk_box_append(GTK_BOX(actions), open_file);
    gtk_box_append(GTK_BOX(actions), type_address);
    gtk_box_append(GTK_BOX(empty_), actions);
    openFileClicked_ = connect<&media_feedback::on_open_file_clicked>(open_file, "clicked", this);
    typeAddressClicked_ = connect<&media_feedback::on_type_address_clicked>(type_address, "clicked", this);
    place_over(area, empty_, GTK_ALIGN_CENTER);
    show_empty(media::MediaElementState::Closed);
}

void media_feedback::show_empty(media::MediaElementState state) {
    gtk_widget_set_visible(empty_, state == media::MediaElementState::Closed);
}

void media_feedback::on_open_file_clicked() {
    if (auto button = xaml::first_element<xaml::ButtonBase>(xaml::Window::Current()->Content())) button->raise_click();
}

// The pane opens with the focus in its address box.
void media_feedback::on_type_address_clicked() {
    if (auto split = xaml::first_element<xaml::SplitView>(xaml::Window::Current()->Content())) split->IsPaneOpen(true);
    if (GtkRoot* window = gtk_widget_get_root(empty_))
        if (GtkWidget* entry = first_entry(GTK_WIDGET(window))) gtk_widget_grab_focus(entry);
}

void media_feedback::notice(std::string const& text, unsigned seconds) {
    noticeTimer_.stop();
    say(notice_, text.c_str());
    if (!text.empty()) noticeTimer_.once_after_seconds(seconds, [this] { say(notice_, ""); });
}

// A reader such as Orca says a name change only for a node it has met, and the labels over the
// picture are never focused, so it has not. What it does say is a new description of the focused
// node: the picture, which has the focus while the keys are used on it. The picture's description
// is the latest message while it shows, and empty when none does.
void media_feedback::say(GtkWidget* label, char const* text) {
    show_message(label, text);
    GtkWidget* picture = gtk_overlay_get_child(area_);
    if (!picture) return;
    std::string now = *text                    ? text
                      : message_shown(notice_) ? gtk_label_get_text(GTK_LABEL(notice_))
                      : message_shown(status_) ? gtk_label_get_text(GTK_LABEL(status_))
                                               : "";
    if (now == told_) return;
    told_ = now;
    gtk_accessible_update_property(GTK_ACCESSIBLE(picture), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, told_.c_str(), -1);
}

void media_feedback::cover(std::shared_ptr<media::media_cover const> const& cover) {
    bool shown = cover_.show(cover);
    gtk_widget_set_visible(cover_.widget(), shown);
    // With a cover the card fills the area; without, it sits in its middle.
    GtkAlign align = shown ? GTK_ALIGN_FILL : GTK_ALIGN_CENTER;
    gtk_widget_set_halign(card_, align);
    gtk_widget_set_valign(card_, align);
    int margin = shown ? cover_margin : 0;
    gtk_widget_set_margin_top(card_, margin);
    gtk_widget_set_margin_start(card_, margin);
    gtk_widget_set_margin_end(card_, margin);
    gtk_widget_set_margin_bottom(card_, shown ? cover_margin_bottom : 0);
}

void media_feedback::state_changed(media::MediaElementState state, media::MediaDescription const& description) {
    using media::MediaElementState;
    // Opening lasts until the first picture, or for media without pictures until it plays; paused or
    // closed, nothing is coming.
    if (state == MediaElementState::Opening) {
        opening_ = true;
    } else if (state == MediaElementState::Paused || state == MediaElementState::Closed ||
               state == MediaElementState::Stopped) {
        opening_ = false;
    } else if (state == MediaElementState::Playing && !description.hasVideo) {
        opening_ = false;
    }
    show_status(state);
    show_card(state, description);
    show_empty(state);
}

void media_feedback::first_picture(media::MediaElementState state, media::MediaDescription const& description) {
    if (!opening_) return;
    opening_ = false;
    show_status(state);
    show_card(state, description);
}

void media_feedback::show_status(media::MediaElementState state) {
    using media::MediaElementState;
    if (state != MediaElementState::Buffering) bufferingTimer_.stop();
    if (opening_) {
        // Buffering before the first picture is still part of opening, as far as the user can tell.
        say(status_, foundation::translated("Opening…"));
    } else if (state == MediaElementState::Buffering) {
        if (!bufferingTimer_.pending() && !message_shown(status_))
            bufferingTimer_.once_after_ms(buffering_notice_ms,
                                          [this] { say(status_, foundation::translated("Buffering…")); });
    } else {
        say(status_, "");
    }
}

void media_feedback::show_card(media::MediaElementState state, media::MediaDescription const& description) {
    using media::MediaElementState;
    // The description belongs to the source once it opened; while opening or closed it may be the
    // last source's.
    bool known = state == MediaElementState::Playing || state == MediaElementState::Paused ||
                 state == MediaElementState::Buffering || state == MediaElementState::Stopped;
    bool audio_only = known && !opening_ && description.hasAudio && !description.hasVideo;
    if (audio_only) {
        // The tag names the media, else where it came from, else a plain word.
        hstring const& named = !description.title.empty() ? description.title : description.name;
        std::string title = named.empty() ? std::string{foundation::translated("Audio")} : utf8(named);
        gtk_label_set_text(GTK_LABEL(cardTitle_), title.c_str());
        for (auto [line, text] :
             {std::pair{cardArtist_, &description.artist}, std::pair{cardAlbum_, &description.album}}) {
            gtk_label_set_text(GTK_LABEL(line), utf8(*text).c_str());
            gtk_widget_set_visible(line, !text->empty());
        }
        std::string length = description.durationMicroseconds > 0 ? clock_text(description.durationMicroseconds) : "";
        gtk_label_set_text(GTK_LABEL(cardDuration_), length.c_str());
        gtk_widget_set_visible(cardDuration_, !length.empty());
    }
    gtk_widget_set_visible(card_, audio_only);
}

}  // namespace platform::desktop
