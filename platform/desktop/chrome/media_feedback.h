#pragma once

#include <string>

#include "platform/desktop/glib_timeout.h"
#include "platform/desktop/gtk_ptr.h"
#include "platform/desktop/picture/cover_picture.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// What the media area says over the picture: "Opening…" from the hand-over until the first picture
// or sound, "Buffering…" when a wait for data lasts, for media without pictures a card with its
// cover (filling the area, when it has one that decodes) over its title, artist, album and length,
// at the top for a while what the source told of the media (a file cut short), and while there is
// no media at all what to do: open a file or type an address.
class media_feedback {
public:
    // Adds its widgets over the area.
    explicit media_feedback(GtkOverlay* area);
    media_feedback(media_feedback const&) = delete;
    media_feedback& operator=(media_feedback const&) = delete;

    void state_changed(media::MediaElementState state, media::MediaDescription const& description);
    // The first picture of the media was drawn.
    void first_picture(media::MediaElementState state, media::MediaDescription const& description);
    // The media's cover, shown on the card of media without pictures; null for none.
    void cover(std::shared_ptr<media::media_cover const> const& cover);
    // Shows the source's notice for a while (12 s unless told); an empty one takes it away.
    void notice(std::string const& text, unsigned seconds = notice_seconds);
    static constexpr unsigned notice_seconds = 12;  // long enough to read a sentence twice

private:
    void show_status(media::MediaElementState state);
    void show_card(media::MediaElementState state, media::MediaDescription const& description);
    void show_empty(media::MediaElementState state);
    void on_open_file_clicked();
    void on_type_address_clicked();
    // Shows a message on its label, and tells a screen reader through the picture as well.
    void say(GtkWidget* label, char const* text);

    GtkOverlay* area_;
    GtkWidget* status_;  // the centred "Opening…" / "Buffering…" label
    GtkWidget* card_;    // the audio-only card: cover over title, artist, album and length
    cover_picture cover_;
    GtkWidget* cardTitle_;
    GtkWidget* cardArtist_;
    GtkWidget* cardAlbum_;
    GtkWidget* cardDuration_;
    GtkWidget* notice_;  // the source's notice, at the top
    GtkWidget* empty_;   // what to do when there is no media
    std::string told_;   // the message the picture's description holds
    signal_connection openFileClicked_, typeAddressClicked_;
    glib_timeout bufferingTimer_;
    glib_timeout noticeTimer_;
    bool opening_ = false;  // a source was handed over and has not shown a picture or sound yet
};

}  // namespace platform::desktop
