#pragma once

#include <cstdint>
#include <memory>

#include "platform/desktop/desktop_media.h"
#include "platform/desktop/idle_inhibit.h"
#include "platform/desktop/presenter.h"
#include "platform/desktop/screen_picture.h"
#include "platform/desktop/transport_controls.h"
#include "platform/desktop/x11_picture_output.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// MediaElement: its area of the page, showing on each of GTK's frames the picture due then from the
// element's output, which the presenter gives the element; black when there is none. Over the picture: "Opening…" while
// a source opens and "Buffering…" when buffering lasts, and for media without pictures a card with its title and
// length. While video plays the screen is kept awake. The area takes the focus, so keys typed while media
// plays have somewhere to go; it takes it itself when media starts playing. A double click on the
// area toggles the window's full screen. Along its bottom lie the transport controls.
class media_element_presenter final : public presenter {
public:
    explicit media_element_presenter(com_ptr<media::MediaElement> const& element);
    ~media_element_presenter() override;

    // The presenter whose area this widget is, or null: how the window finds the page's media for
    // its playback keys without keeping a list of its own.
    static media_element_presenter* of(GtkWidget* widget) noexcept;

    // What the playback keys do to the element.
    void toggle_play();
    void seek_by(std::int64_t microseconds);  // clamped to the clip
    void volume_by(double step);
    void toggle_mute();

private:
    void changed(std::u16string_view property) override;
    void on_pressed(gint presses, double x, double y);
    static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    void follow_frames(bool on);
    void report_area_size();
    GskRenderer* renderer() const;  // the one drawing the area's window, once it has one
    bool textures() const;
    // Shows the picture, put straight onto the window where that can be done, else drawn by GTK.
    void show_change(media::picture_queue::change const& change, int scale);
    void show_picture(screen_picture const& picture, int scale);
    bool put_picture(screen_picture const& picture, int scale);
    static gboolean on_buffering_lasted(gpointer self);
    void show_feedback(media::MediaElementState state);
    // The first picture or sound arrived.
    void opened();
    void show_audio_card(media::MediaElementState state);
    void keep_awake(media::MediaElementState state);
    void stop_buffering_timer() noexcept;

    com_ptr<media::MediaElement> element_;
    std::shared_ptr<desktop_output> media_ = std::make_shared<desktop_output>();
    gobject_ptr<GdkPaintable> paintable_;
    std::unique_ptr<x11_picture_output> output_;  // to the area's window, once it was asked for
    gobject_ptr<GdkSurface> refused_;             // a window no output could be had for
    guint tick_ = 0;
    bool focusOnPlay_ = false;  // a source is opening: the area takes the focus once it plays
    GtkWidget* picture_;  // owned by the overlay, the area's widget
    GtkWidget* status_;   // the centred "Opening…" / "Buffering…" label
    GtkWidget* card_;     // the audio-only card: title over length
    GtkWidget* cardTitle_;
    GtkWidget* cardDuration_;
    guint bufferingTimer_ = 0;
    bool opening_ = false;  // a source was handed over and has not shown a picture or sound yet
    idle_inhibit awake_;
    transport_controls controls_;  // over the bottom of the area
    GtkGesture* click_;
    signal_connection pressed_;
};

}  // namespace platform::desktop
