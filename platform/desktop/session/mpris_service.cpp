/*
 * Publishes the player on D-Bus as one object with two MPRIS interfaces, and turns what arrives
 * there into actions on a media element or the play queue. GDBus enters through three static
 * callbacks that get the service back from their user pointer; calls go on to call(), reads to
 * property(), and writes are handled in the callback. The other way, an observer on the element
 * and a watch on the queue lead to tell_changed(), which sends the values property() would give a
 * reader. Both ways rest on element_, which is null until follow_media() finds a media element.
 */
#include "platform/desktop/session/mpris_service.h"

#include <algorithm>
#include <string>

#include "platform/desktop/media_actions.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/session/window_title.h"
#include "platform/foundation/translation.h"
#include "platform/xaml/address_entry.h"
#include "platform/xaml/element_tree.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

namespace {

constexpr char bus_name[] = "org.mpris.MediaPlayer2.tavolinquester";
constexpr char object_path[] = "/org/mpris/MediaPlayer2";
constexpr char root_interface[] = "org.mpris.MediaPlayer2";
constexpr char player_interface[] = "org.mpris.MediaPlayer2.Player";
// The object path MPRIS reserves for "no current track". Real tracks get paths under a prefix of
// the player's own, so the two can't be confused.
constexpr char no_track[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// GDBus checks incoming calls against this description, so a method or argument missing here never
// reaches on_method_call. A property added to property() has to be declared here as well, with the
// type its variant has.
constexpr char introspection[] = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Parses the XML at the first call and keeps the result for the life of the process, so the
// interface descriptions looked up in it stay valid. A failed parse gives null, which the
// constructor tests before it registers anything.
GDBusNodeInfo* node_info() {
    static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(introspection, nullptr);
    return info;
}

// Stopped counts as having media, because the source is still there and can be played again. In
// the states left out, such as Opening and Closed, the track, length and position are not reported
// and playback calls do nothing.
bool has_media(media::MediaElementState state) {
    using media::MediaElementState;
    return state == MediaElementState::Playing || state == MediaElementState::Paused ||
           state == MediaElementState::Buffering || state == MediaElementState::Stopped;
}

// MPRIS knows three statuses, so the states are folded into them. Buffering is told as Playing: a
// stall is not a pause, and a panel should go on offering Pause.
char const* status_of(media::MediaElementState state) {
    using media::MediaElementState;
    switch (state) {
        case MediaElementState::Playing:
        case MediaElementState::Buffering: return "Playing";
        case MediaElementState::Paused: return "Paused";
        default: return "Stopped";
    }
}

// One list serves both SupportedUriSchemes and refusal_of(), so the schemes advertised and those
// OpenUri accepts can't drift apart. Entries must be in lower case, since a scheme is lowered
// before it is looked up here.
constexpr char const* uri_schemes[] = {"file", "http", "https", "rtsp", "rtmp", "udp", "srt"};
// The ends of the speed table are the limits told to clients and the bounds a written Rate is
// clamped to, so the table has to run from slowest to fastest.
constexpr double slowest_rate = playback_speeds[0];
constexpr double fastest_rate = playback_speeds[std::size(playback_speeds) - 1];

// Why the player cannot take this address from the desktop; empty when it can. Only what fails at
// once is caught here: a server that does not answer fails later, in the window, as a typed one does.
std::string refusal_of(char const* uri) {
    // The scheme comes back as an allocated copy, or null when the text has none. A bare path such
    // as /films/a.mkv is therefore refused here, though a command line takes one.
    char* scheme = g_uri_parse_scheme(uri);
    if (!scheme) return foundation::translated("That is not an address.");
    std::string lower{scheme};
    g_free(scheme);
    // Schemes don't depend on case: "HTTP" becomes "http" and is found in the list. The ASCII
    // function keeps the result independent of the user's locale.
    for (char& c : lower) c = g_ascii_tolower(c);
    if (std::find(std::begin(uri_schemes), std::end(uri_schemes), lower) == std::end(uri_schemes))
        return foundation::translated_with("The player cannot open %s addresses.", {lower});
    if (lower == "file") {
        // The path is null when the URI can't be turned into a local file name; the test is then
        // skipped and g_free takes the null. A folder is refused like a missing file, as only a
        // regular file passes.
        char* path = g_filename_from_uri(uri, nullptr, nullptr);
        bool present = path && g_file_test(path, G_FILE_TEST_IS_REGULAR);
        g_free(path);
        if (!present) return foundation::translated("There is no such file.");
    }
    return {};
}

// The builder copies each string, so the pointers need to live only for the call; callers rely on
// this when they pass the c_str() of a temporary. The result is a floating reference, taken over
// by the container or reply it is put into.
GVariant* strings(std::initializer_list<char const*> values) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (char const* value : values) g_variant_builder_add(&builder, "s", value);
    return g_variant_builder_end(&builder);
}

}  // namespace

// Both interfaces are registered before the name is requested, so a client that sees the name
// appear finds the object already answering. Registered callbacks and the queue watch hold a plain
// pointer to this object, which is why it can't be copied and has to undo them in its destructor.
mpris_service::mpris_service(GDBusConnection* connection, GtkWindow* window, std::function<void()> quit)
    : connection_{gobject_ptr<GDBusConnection>::retain(connection)}, window_{window}, quit_{std::move(quit)} {
    static GDBusInterfaceVTable const vtable{
        &mpris_service::on_method_call, &mpris_service::on_get_property, &mpris_service::on_set_property, {}};
    GDBusNodeInfo* info = node_info();
    // Without a connection or a description the service stays inert: the ids keep their 0, which
    // tell_changed() and the destructor take to mean that nothing was registered.
    if (!info || !connection) return;
    // The same path is registered once per interface with the same callbacks, which tell the two
    // apart by their interface argument. A failure leaves the id at 0 and is not reported.
    rootRegistration_ = g_dbus_connection_register_object(connection, object_path,
                                                          g_dbus_node_info_lookup_interface(info, root_interface),
                                                          &vtable, this, nullptr, nullptr);
    playerRegistration_ = g_dbus_connection_register_object(connection, object_path,
                                                            g_dbus_node_info_lookup_interface(info, player_interface),
                                                            &vtable, this, nullptr, nullptr);
    // Another player of the same name on the bus keeps it; this one is then reached by none.
    name_ = g_bus_own_name_on_connection(connection, bus_name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr,
                                         nullptr, nullptr);
    // The queue can change without any change in the media element, so these two properties need a
    // watch of their own.
    queueWatch_ = queue_playback::get().watch([this] { tell_changed({"CanGoNext", "CanGoPrevious"}); });
}

// Whatever could still call into this object is taken down before its members go: first the queue
// watch, then the name, then the two registrations. The element's observer needs no step here, as
// it holds only a weak reference to alive_.
mpris_service::~mpris_service() {
    queue_playback::get().unwatch(queueWatch_);
    if (name_) g_bus_unown_name(name_);
    if (rootRegistration_) g_dbus_connection_unregister_object(connection_.get(), rootRegistration_);
    if (playerRegistration_) g_dbus_connection_unregister_object(connection_.get(), playerRegistration_);
}

// Called when a page is shown, and again before a call or property access uses the element, so
// that a client acts on the element now in the window.
void mpris_service::follow_media() {
    auto element = xaml::first_element<media::MediaElement>(xaml::Window::Current()->Content());
    // The same element is left as it is, since observing it again would send each change twice.
    // When the page has no media element, the one followed before is kept.
    if (!element || element.get() == element_.get()) return;
    element_ = element;
    // The element may outlive the service, so the observer holds a weak pointer to alive_ instead
    // of this. Once the service is gone the lock fails and the change is dropped.
    element_->observe_properties([alive = std::weak_ptr<mpris_service*>{alive_}](std::u16string_view property) {
        if (auto self = alive.lock()) (*self)->changed(property);
    });
}

void mpris_service::changed(std::u16string_view property) {
    if (property == u"CurrentState") {
        // Opening marks a new source, even when it has the same address as the last. The count
        // goes up before the signal, so the metadata sent for the states that follow carries the
        // new id: the first source observed to open becomes track/1.
        if (element_->CurrentState() == media::MediaElementState::Opening) ++tracks_;
        // These three are derived from the state. Metadata is among them because its title, length
        // and the rest appear only once has_media() holds.
        tell_changed({"PlaybackStatus", "Metadata", "CanSeek"});
    } else if (property == u"Cover") {
        tell_changed({"Metadata"});
    } else if (property == u"Volume" || property == u"IsMuted") {
        // Muting changes the reported volume too, as property() gives 0 while the sound is muted.
        tell_changed({"Volume"});
    } else if (property == u"PlaybackRate") {
        tell_changed({"Rate"});
    }
}

void mpris_service::tell_changed(std::initializer_list<char const*> names) {
    // Guards against a change that arrives when the player interface could not be registered.
    if (!playerRegistration_) return;
    GVariantBuilder changed;
    // Each value is built afresh by property(), and a name it doesn't know is left out. The
    // builder takes over the floating values.
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    for (char const* name : names)
        if (GVariant* value = property(player_interface, name)) g_variant_builder_add(&changed, "{sv}", name, value);
    // GDBus does not send PropertiesChanged by itself. The null destination makes it a broadcast,
    // and the null for the last "as" stands for an empty list of invalidated names, since the new
    // values travel with the signal.
    g_dbus_connection_emit_signal(connection_.get(), nullptr, object_path, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", g_variant_new("(sa{sv}as)", player_interface, &changed, nullptr),
                                  nullptr);
}

// The id a client must send back with SetPosition. It changes with each source opened, so an id
// from an earlier one no longer matches.
std::string mpris_service::track() const {
    return element_ && has_media(element_->CurrentState()) ? "/org/tavolinquester/track/" + std::to_string(tracks_)
                                                           : no_track;
}

// The track id is in the map even when nothing plays; the other entries are added only when there
// is something to say, so a client never gets an empty title or a length of zero.
GVariant* mpris_service::metadata() {
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&entries, "{sv}", "mpris:trackid", g_variant_new_object_path(track().c_str()));
    if (element_ && has_media(element_->CurrentState())) {
        auto const& description = element_->description();
        // Named as the window's title names it.
        if (std::string title = media_title(description); !title.empty())
            g_variant_builder_add(&entries, "{sv}", "xesam:title", g_variant_new_string(title.c_str()));
        // A stream without a known end has no positive duration, and the entry is then left out.
        if (description.durationMicroseconds > 0)
            g_variant_builder_add(&entries, "{sv}", "mpris:length",
                                  g_variant_new_int64(description.durationMicroseconds));
        // The tags hold one artist; the interface has room for several.
        if (!description.artist.empty())
            g_variant_builder_add(&entries, "{sv}", "xesam:artist", strings({utf8(description.artist).c_str()}));
        if (!description.album.empty())
            g_variant_builder_add(&entries, "{sv}", "xesam:album",
                                  g_variant_new_string(utf8(description.album).c_str()));
        if (std::string art = art_url(); !art.empty())
            g_variant_builder_add(&entries, "{sv}", "mpris:artUrl", g_variant_new_string(art.c_str()));
    }
    return g_variant_builder_end(&entries);
}

std::string mpris_service::art_url() {
    auto const& cover = element_->cover();
    // Covers are compared by pointer, so the cache is asked once per cover and not at each
    // metadata read. Because artFor_ keeps the old cover alive, a new one can't turn up at the
    // same address and be taken for it. The caller must have checked element_.
    if (cover != artFor_) {
        artFor_ = cover;
        art_ = cover ? covers_.uri_of(*cover) : std::string{};
    }
    return art_;
}

// Gives a new floating variant, or null for an unknown name, which a read turns into an error and
// a signal leaves out. It only reads, so it serves both.
GVariant* mpris_service::property(char const* interface, char const* name) {
    std::string_view is{name};
    if (std::string_view{interface} == root_interface) {
        if (is == "CanQuit" || is == "CanRaise") return g_variant_new_boolean(TRUE);
        if (is == "HasTrackList") return g_variant_new_boolean(FALSE);
        if (is == "Identity") return g_variant_new_string(player_name);
        if (is == "DesktopEntry") return g_variant_new_string("org.tavolinquester.Player");
        if (is == "SupportedUriSchemes") {
            GVariantBuilder schemes;
            g_variant_builder_init(&schemes, G_VARIANT_TYPE("as"));
            for (char const* scheme : uri_schemes) g_variant_builder_add(&schemes, "s", scheme);
            return g_variant_builder_end(&schemes);
        }
        if (is == "SupportedMimeTypes")
            return strings({"video/mp4", "video/webm", "video/x-matroska", "audio/mpeg", "audio/ogg", "audio/flac",
                            "application/vnd.apple.mpegurl"});
        return nullptr;
    }
    // With no element the state counts as Closed, which gives the status "Stopped", position 0 and
    // no ability to play, pause or seek.
    auto state = element_ ? element_->CurrentState() : media::MediaElementState::Closed;
    if (is == "PlaybackStatus") return g_variant_new_string(status_of(state));
    if (is == "Rate") return g_variant_new_double(element_ ? element_->PlaybackRate() : 1.0);
    if (is == "MinimumRate") return g_variant_new_double(slowest_rate);
    if (is == "MaximumRate") return g_variant_new_double(fastest_rate);
    if (is == "Metadata") return metadata();
    // MPRIS has no property for muting, so muted is told as volume 0. An element at 0.6 that is
    // muted reads as 0, then as 0.6 again when the sound returns.
    if (is == "Volume") return g_variant_new_double(element_ && !element_->IsMuted() ? element_->Volume() : 0.0);
    if (is == "Position") return g_variant_new_int64(element_ && has_media(state) ? element_->Position() : 0);
    if (is == "CanGoNext") return g_variant_new_boolean(queue_playback::get().queue().has_next());
    if (is == "CanGoPrevious") return g_variant_new_boolean(queue_playback::get().queue().has_previous());
    if (is == "CanPlay" || is == "CanPause") return g_variant_new_boolean(element_ && has_media(state));
    // Having media is not enough: a live stream, for one, may play without being seekable. call()
    // makes the same test before it seeks.
    if (is == "CanSeek") return g_variant_new_boolean(element_ && has_media(state) && element_->description().canSeek);
    if (is == "CanControl") return g_variant_new_boolean(TRUE);
    return nullptr;
}

// Each path through here answers the invocation exactly once, since answering gives it up. Apart
// from a refused OpenUri, the answer is an empty success even when the method had no effect.
void mpris_service::call(char const* interface, char const* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation) {
    std::string_view is{method};
    if (std::string_view{interface} == root_interface) {
        if (is == "Raise") gtk_window_present(window_);
        if (is == "Quit" && quit_) quit_();
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    if (is == "OpenUri") {
        char const* uri = nullptr;
        // The & borrows the string from the parameters instead of copying it, so there is nothing
        // to free.
        g_variant_get(parameters, "(&s)", &uri);
        std::string refusal = refusal_of(uri);
        // Opening goes through the window's address box, so a page without one is refused at once
        // instead of seeming to succeed.
        if (refusal.empty() && !xaml::has_address_box())
            refusal = foundation::translated("The window shows no address box.");
        if (!refusal.empty()) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                       refusal.c_str());
            return;
        }
        // As the command line opens it: the queue becomes this one entry, typed into the address box
        // and entered, and kept among the recent addresses once it opens.
        queue_playback::get().play_now({uri});
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    // OpenUri has returned by now, as it needs no element. The playback methods below do, and the
    // page may have changed since the last call.
    follow_media();
    bool media = element_ && has_media(element_->CurrentState());
    if (is == "PlayPause" && media) {
        toggle_play(*element_);
    } else if (is == "Play" && media) {
        element_->Play();
    } else if (is == "Pause" && media) {
        element_->Pause();
    } else if (is == "Stop" && media) {
        element_->Stop();
    } else if (is == "Seek" && media && element_->description().canSeek) {
        gint64 offset = 0;
        g_variant_get(parameters, "(x)", &offset);
        // A seek past the end goes to the next track, of which there is none: the end.
        std::int64_t target = std::clamp<std::int64_t>(element_->Position() + offset, 0,
                                                       std::max<std::int64_t>(0, element_->NaturalDuration()));
        // In microseconds: at 170000000 of 180000000, an offset of 30000000 gives 200000000, which
        // is held to 180000000. The inner max keeps the upper bound from falling below 0, which
        // std::clamp requires.
        seek_to(*element_, target);
        // Position is not among the properties tell_changed() is given, so clients run their own
        // clock from the last value they read. Seeked tells them the jump, with the target after
        // clamping.
        g_dbus_connection_emit_signal(connection_.get(), nullptr, object_path, player_interface, "Seeked",
                                      g_variant_new("(x)", static_cast<gint64>(target)), nullptr);
    } else if (is == "SetPosition" && media && element_->description().canSeek) {
        char const* id = nullptr;
        gint64 position = 0;
        g_variant_get(parameters, "(&ox)", &id, &position);
        // Only for the track playing, and within it; otherwise nothing, as the interface says.
        if (track() == id && position >= 0 && position <= element_->NaturalDuration()) {
            seek_to(*element_, position);
            g_dbus_connection_emit_signal(connection_.get(), nullptr, object_path, player_interface, "Seeked",
                                          g_variant_new("(x)", static_cast<gint64>(position)), nullptr);
        }
    } else if (is == "Next") {
        queue_playback::get().next();
    } else if (is == "Previous") {
        queue_playback::get().previous();
    }
    // What cannot apply now does nothing.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void mpris_service::on_method_call(GDBusConnection*, char const*, char const*, char const* interface,
                                   char const* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                   gpointer self) {
    // An exception must not pass through the C frames of GLib that called this function. It is
    // caught here and becomes a D-Bus error, so the client still gets an answer.
    try {
        static_cast<mpris_service*>(self)->call(interface, method, parameters, invocation);
    } catch (...) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.mpris.MediaPlayer2.Error.Failed",
                                                   foundation::translated("The player could not do that."));
        report_current_exception();
    }
}

GVariant* mpris_service::on_get_property(GDBusConnection*, char const*, char const*, char const* interface,
                                         char const* name, GError** error, gpointer self) {
    auto* service = static_cast<mpris_service*>(self);
    service->follow_media();
    GVariant* value = service->property(interface, name);
    // GDBus expects the error to be set whenever the value returned is null.
    if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    return value;
}

// Volume and Rate are the two properties that can be written, and both need an element. No signal
// is sent from here: the element reports its change to the observer, which tells the clients.
gboolean mpris_service::on_set_property(GDBusConnection*, char const*, char const*, char const* interface,
                                        char const* name, GVariant* value, GError** error, gpointer self) {
    auto* service = static_cast<mpris_service*>(self);
    service->follow_media();
    std::string_view is{name};
    if (std::string_view{interface} == player_interface && is == "Volume" && service->element_) {
        double volume = std::clamp(g_variant_get_double(value), 0.0, 1.0);
        // A client that raises the volume wants to hear something, and the volume would go on
        // reading as 0 while muted. Writing 0.4 to a muted element unmutes it at 0.4; writing 0
        // leaves it muted.
        if (volume > 0 && service->element_->IsMuted()) service->element_->IsMuted(false);
        service->element_->Volume(volume);
        return TRUE;
    }
    if (std::string_view{interface} == player_interface && is == "Rate" && service->element_) {
        // Within the speeds the player has, the one offered nearest; the element tells the change.
        speed_nearest(*service->element_, std::clamp(g_variant_get_double(value), slowest_rate, fastest_rate));
        return TRUE;
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s cannot be set", name);
    return FALSE;
}

}  // namespace platform::desktop
