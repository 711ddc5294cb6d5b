#include "platform/desktop/presenters/window_presenter.h"

#include "platform/desktop/desktop.h"
#include "platform/desktop/presenters/media_element_presenter.h"
#include "platform/desktop/session/dropped_address.h"
#include "platform/desktop/session/state_store.h"
#include "platform/desktop/session/window_title.h"
#include "platform/desktop/window_lookups.h"
#include "platform/xaml/address_entry.h"

namespace platform::desktop {

namespace {

constexpr std::int64_t seek_step = 5'000'000;  // microseconds
constexpr double volume_step = 0.1;

// The first media element's presenter in the widget tree, if the page shows one.
media_element_presenter* first_media(GtkWidget* widget) {
    if (auto* found = media_element_presenter::of(widget)) return found;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (auto* found = first_media(child)) return found;
    return nullptr;
}

// A text entry (or the GtkText inside one) has the focus: what is typed belongs to it, even keys it
// lets through, such as Up and Down.
bool typing(GtkWindow* window) {
    for (GtkWidget* focus = gtk_window_get_focus(window); focus; focus = gtk_widget_get_parent(focus))
        if (GTK_IS_EDITABLE(focus)) return true;
    return false;
}

}  // namespace

window_presenter::window_presenter(GtkApplication* application, com_ptr<xaml::Window> element)
    : element_{std::move(element)},
      window_{gobject_ptr<GtkWidget>::retain(gtk_application_window_new(application))},
      contentBox_{gobject_ptr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))},
      content_{GTK_BOX(contentBox_.get())} {
    GtkWindow* gtk_window = window();
    gtk_window_set_title(gtk_window, player_name);
    player_state const& kept = state_store::get().state();
    gtk_window_set_default_size(gtk_window, kept.width, kept.height);
    if (kept.maximized) gtk_window_maximize(gtk_window);
    gtk_window_set_icon_name(gtk_window, "org.tavolinquester.Player");
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), contentBox_.get());
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), counter_.widget());
    gtk_window_set_child(gtk_window, overlay);
    // Bubble phase: an entry with the focus sees its keys first, so Space, f, m and the arrows typed
    // into the address box stay there (a capture-phase controller or an accelerator would take them).
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
    gtk_widget_add_controller(window_.get(), keys);
    keyPressed_ = connect<&window_presenter::on_key_pressed>(keys, "key-pressed", this);
    GtkDropTarget* drop = gtk_drop_target_new(G_TYPE_INVALID, GDK_ACTION_COPY);
    std::size_t count = 0;
    GType const* types = droppable_types(&count);
    gtk_drop_target_set_gtypes(drop, const_cast<GType*>(types), count);
    gtk_widget_add_controller(window_.get(), GTK_EVENT_CONTROLLER(drop));
    dropped_ = connect<&window_presenter::on_drop>(drop, "drop", this);
    // Something dragged over the window may be dropped: the components load meanwhile.
    g_signal_connect(drop, "notify::current-drop",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { load_components_soon(); }), nullptr);
    closing_ = connect<&window_presenter::on_close_request>(window_.get(), "close-request", this);

    element_->set_presenter({
        .content_changed = [this](xaml::Window&) { show_content(); },
        .activated = [this](xaml::Window&) { activate(); },
    });
    show_content();
}

window_presenter::~window_presenter() {
    element_->set_presenter({});
    remember_size();
    // Unless the user closed it already: then the content is no longer in it.
    if (gtk_widget_get_root(contentBox_.get())) gtk_window_destroy(window());
}

gboolean window_presenter::on_close_request() {
    remember_size();
    return FALSE;  // the window closes
}

// The size the window has when it is neither maximized nor full screen, and whether it is maximized.
void window_presenter::remember_size() {
    GtkWindow* gtk_window = window();
    if (!gtk_widget_get_realized(GTK_WIDGET(gtk_window))) return;
    player_state& kept = state_store::get().state();
    int width = 0, height = 0;
    if (windowed_size const* before = filled_from(gtk_window)) {
        width = before->width, height = before->height;
    } else if (!gtk_window_is_fullscreen(gtk_window)) {
        gtk_window_get_default_size(gtk_window, &width, &height);
    }
    if (width > 0 && height > 0) kept.width = width, kept.height = height;
    kept.maximized = gtk_window_is_maximized(gtk_window);
    state_store::get().changed();
}

void window_presenter::show_content() { content_.show(present(element_->Content())); }

gboolean window_presenter::on_key_pressed(guint keyval, guint, GdkModifierType state) {
    GtkWindow* gtk_window = window();
    // Esc leaves full screen, else gives up an open in progress, wherever the focus is.
    if (keyval == GDK_KEY_Escape && !(state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK))) {
        if (is_fullscreen(gtk_window)) {
            set_fullscreen(gtk_window, false);
            return TRUE;
        }
        media_element_presenter* media = first_media(contentBox_.get());
        return media && media->abandon_open();
    }
    if (typing(gtk_window)) return FALSE;
    // With Ctrl, Alt or Super held these are other shortcuts, not the playback keys.
    if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK)) return FALSE;
    switch (keyval) {
    case GDK_KEY_f: case GDK_KEY_F:
    case GDK_KEY_F11: toggle_fullscreen(gtk_window); return TRUE;
    default:
        break;
    }
    media_element_presenter* media = first_media(contentBox_.get());
    if (!media) return FALSE;
    switch (keyval) {
    case GDK_KEY_space: case GDK_KEY_KP_Space: case GDK_KEY_k: case GDK_KEY_K:
        media->toggle_play();
        return TRUE;
    case GDK_KEY_Left: case GDK_KEY_KP_Left:
        media->seek_by(-seek_step);
        return TRUE;
    case GDK_KEY_Right: case GDK_KEY_KP_Right:
        media->seek_by(seek_step);
        return TRUE;
    case GDK_KEY_Up: case GDK_KEY_KP_Up:
        media->volume_by(volume_step);
        return TRUE;
    case GDK_KEY_Down: case GDK_KEY_KP_Down:
        media->volume_by(-volume_step);
        return TRUE;
    case GDK_KEY_m: case GDK_KEY_M:
        media->toggle_mute();
        return TRUE;
    // Tracks, speed and deinterlacing, as mpv has them.
    case GDK_KEY_numbersign: media->cycle_audio(); return TRUE;
    case GDK_KEY_v: media->toggle_subtitles(); return TRUE;
    case GDK_KEY_j: media->cycle_subtitles(); return TRUE;
    case GDK_KEY_bracketleft: media->speed_by(-1); return TRUE;
    case GDK_KEY_bracketright: media->speed_by(1); return TRUE;
    case GDK_KEY_d: media->toggle_deinterlacing(); return TRUE;
    default:
        return FALSE;
    }
}

gboolean window_presenter::on_drop(GValue const* value, double, double) {
    auto address = dropped_address(value);
    if (!address) return FALSE;
    gtk_window_present(window());
    if (!xaml::enter_address(hstring::from_utf8(*address))) return FALSE;
    remember_entered(*address);
    return TRUE;
}

void window_presenter::activate() {
    gtk_window_present(window());
    if (shown_) return;
    shown_ = true;
    if (GtkWidget* entry = first_entry(contentBox_.get())) gtk_widget_grab_focus(entry);
}

}  // namespace platform::desktop
