#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop/chrome/seek_previews.h"
#include "platform/desktop/chrome/tracks_menu.h"
#include "platform/desktop/gtk_ptr.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// The bar of transport controls along the bottom of a media element's area: play or pause, the time
// played, a seek bar, the length, the tracks and speed, mute, volume and full screen, each with a tooltip and an
// accessible name. It shows while the element has media and its AreTransportControlsEnabled is set. In full screen the
// bar and the pointer hide once the pointer has rested over the area for three seconds (not while it rests on the bar
// itself), and come back as soon as it moves.
//
// None of the buttons takes the focus when clicked: the focus goes to the area, where the keys act on
// playback. Tab reaches every control, in the order they are drawn.
class transport_controls {
public:
    // How long the pointer rests over the area, in full screen, before the bar and the pointer hide.
    static constexpr std::int64_t hide_after_us = 3'000'000;

    // `area` is the widget the bar lies over; the pointer is watched and hidden there. `picture` takes
    // the focus back after a click on a button or a choice in the tracks menu.
    transport_controls(com_ptr<media::MediaElement> element, GtkWidget* area, GtkWidget* picture);
    transport_controls(transport_controls const&) = delete;
    transport_controls& operator=(transport_controls const&) = delete;
    ~transport_controls();

    GtkWidget* widget() const noexcept { return bar_; }

    // A property of the element changed.
    void changed(std::u16string_view property);
    // Once a frame: the time played, and the window's full screen with the bar's hiding.
    void tick(std::int64_t now_us);
    // The time played shown as it is now (frames are not followed while paused).
    void refresh() { show_position(false); }

private:
    void show_state();
    void show_queue();
    void show_volume();
    void show_position(bool always);
    void show_fullscreen(bool on);
    void show_bar(bool visible);
    GtkWindow* window() const;

    void keys_to_picture(GtkWidget* clicked);
    void on_play_clicked();
    void on_previous_clicked();
    void on_next_clicked();
    gboolean on_seek(GtkScrollType scroll, double value);
    void on_mute_clicked();
    gboolean on_volume(GtkScrollType scroll, double percent);
    void on_fullscreen_clicked();
    void on_motion(double x, double y);
    gboolean on_key(guint keyval, guint keycode, GdkModifierType state);

    com_ptr<media::MediaElement> element_;
    GtkWidget* area_;
    GtkWidget* picture_;
    GtkWidget* bar_;
    GtkWidget* previous_;  // the queue's, shown while it has more than one entry
    GtkWidget* play_;
    GtkWidget* next_;
    GtkWidget* elapsed_;
    GtkWidget* seek_;
    GtkWidget* length_;
    tracks_menu tracks_;
    seek_previews previews_;  // for the seek bar's tooltip
    GtkWidget* mute_;
    GtkWidget* volume_;
    GtkWidget* fullscreen_;
    GtkEventController* areaMotion_;
    GtkEventController* barMotion_;
    GtkEventController* areaKeys_;
    signal_connection previousClicked_, nextClicked_;
    signal_connection playClicked_, seekChanged_, muteClicked_, volumeChanged_, fullscreenClicked_, moved_, tabbed_;

    std::string elapsedShown_;
    unsigned clockChars_ = 0;  // the length's characters, which the time played is given room for
    std::int64_t lastRefresh_us_ = 0;
    std::int64_t lastMotion_us_ = 0;
    double pointerX_ = -1, pointerY_ = -1;
    bool motionSeen_ = false;  // the pointer moved since the last tick
    bool fullscreen_on_ = false;
    bool hidden_ = false;  // hidden for the resting pointer (not for AreTransportControlsEnabled)
};

}  // namespace platform::desktop
