#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/gtk_ptr.h"
#include "platform/desktop/session/cover_cache.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// MPRIS 2 on the session bus (org.mpris.MediaPlayer2.tavolinquester), so that media keys and the
// desktop's panels drive the player: org.mpris.MediaPlayer2 (Raise, Quit, Identity) and its .Player
// (PlayPause, Play, Pause, Stop, Seek, SetPosition, OpenUri, PlaybackStatus, Position, Metadata with
// the title, artist, album, length and the cover's file, Volume, Rate within the speeds the player
// has), with PropertiesChanged and Seeked as playback changes, whatever changed it. It acts on the
// window's first media element, as the playback keys do; OpenUri opens as the command line does.
class mpris_service {
public:
    mpris_service(GDBusConnection* connection, GtkWindow* window, std::function<void()> quit);
    mpris_service(mpris_service const&) = delete;
    mpris_service& operator=(mpris_service const&) = delete;
    ~mpris_service();

    // The window shows a (new) page: follow its media element.
    void follow_media();

private:
    static void on_method_call(GDBusConnection*, char const* sender, char const* path, char const* interface,
                               char const* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                               gpointer self);
    static GVariant* on_get_property(GDBusConnection*, char const* sender, char const* path, char const* interface,
                                     char const* property, GError** error, gpointer self);
    static gboolean on_set_property(GDBusConnection*, char const* sender, char const* path, char const* interface,
                                    char const* property, GVariant* value, GError** error, gpointer self);

    void call(char const* interface, char const* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    GVariant* property(char const* interface, char const* name);
    void changed(std::u16string_view property);
    void tell_changed(std::initializer_list<char const*> names);
    GVariant* metadata();
    std::string track() const;
    // The file:// address of the cover of what plays, written to the cache once; empty for none.
    std::string art_url();

    gobject_ptr<GDBusConnection> connection_;
    GtkWindow* window_;
    std::function<void()> quit_;
    com_ptr<media::MediaElement> element_;
    guint rootRegistration_ = 0;
    guint playerRegistration_ = 0;
    guint name_ = 0;
    std::size_t queueWatch_ = 0;  // CanGoNext and CanGoPrevious follow the queue
    unsigned tracks_ = 0;  // sources opened so far: each is a track of its own
    cover_cache covers_;
    std::shared_ptr<media::media_cover const> artFor_;  // the cover art_ was written for
    std::string art_;
    std::shared_ptr<mpris_service*> alive_ = std::make_shared<mpris_service*>(this);
};

}  // namespace platform::desktop
