#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/gtk_ptr.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// The transport bar's menu of the media's chapters (the one playing checked), of its sound and
// subtitle tracks, of the playback speed and, for video, of deinterlacing, filling the window and the
// aspect ratio, of evening out the loudness, of the sound and subtitle delays, and of the queue's
// repeat mode: a button that opens a popover with a choice in each section. The speed
// shows on the button when it is not the usual one.
class tracks_menu {
public:
    // After a choice the focus goes to `after_choice` (the picture), where the keys act on playback.
    tracks_menu(com_ptr<media::MediaElement> element, GtkWidget* after_choice);
    tracks_menu(tracks_menu const&) = delete;
    tracks_menu& operator=(tracks_menu const&) = delete;

    GtkWidget* widget() const noexcept { return button_; }
    // A property of the element changed.
    void changed(std::u16string_view property);
    // Playback got here: the chapter playing is the one checked.
    void follow(std::int64_t position);

private:
    void rebuild();
    void show_choices();
    GtkWidget* section(char const* heading);
    GtkWidget* choice(GtkWidget* box, bool one_of_a_group, std::string const& label);
    // A delay as it stands, with a step earlier and a step later (the window's actions, as the keys);
    // the menu stays open, so that the steps can be taken one after the other.
    GtkWidget* delay_row(GtkWidget* box, char const* earlier_action, char const* earlier,
                         char const* later_action, char const* later);
    GtkWidget* action_button(char const* label, char const* action, char const* name);
    static void on_toggled(GtkCheckButton* button, gpointer self);
    static void on_load_subtitles(GtkButton* button, gpointer self);
    static void on_next_aspect(GtkButton* button, gpointer self);
    static gboolean on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer self);

    com_ptr<media::MediaElement> element_;
    GtkWidget* afterChoice_;
    GtkWidget* button_;
    GtkWidget* popover_;
    GtkWidget* label_;                                    // the speed on the button
    std::vector<GtkWidget*> chapters_;                    // in time order
    int chapterShown_ = -1;                               // the one checked
    std::vector<GtkWidget*> audio_, subtitles_, speeds_;  // the choices, in their order; subtitles start with Off
    std::vector<GtkWidget*> repeats_;                     // off, this one, the whole queue
    GtkWidget* deinterlace_ = nullptr;                    // checked while on; none without video
    GtkWidget* fill_ = nullptr;                           // checked while on; none without video
    GtkWidget* aspect_ = nullptr;                         // names the aspect ratio, steps to the next; none without video
    GtkWidget* loudness_ = nullptr;                       // checked while on; none without sound
    GtkWidget* soundDelay_ = nullptr;                     // the sound delay in words; none without sound
    GtkWidget* subtitleDelay_ = nullptr;                  // the subtitle delay; none without subtitles
    std::vector<GtkWidget*> order_;                       // every choice, top to bottom: what Up and Down go through
    std::vector<std::string> shown_;                      // the labels the choices were made for
    bool updating_ = false;                               // choices being set to what the element plays
};

}  // namespace platform::desktop
