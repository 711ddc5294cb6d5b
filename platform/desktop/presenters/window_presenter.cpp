#include "platform/desktop/presenters/window_presenter.h"

#include "platform/desktop/chrome/key_labels.h"
#include "platform/desktop/chrome/player_menu.h"
#include "platform/desktop/chrome/popover_alignment.h"
#include "platform/desktop/chrome/shortcuts_window.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/presenters/media_element_presenter.h"
#include "platform/desktop/session/dropped_address.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/session/state_store.h"
#include "platform/desktop/session/window_title.h"
#include "platform/desktop/window_lookups.h"
#include "platform/xaml/address_entry.h"
#include "platform/xaml/element_tree.h"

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

// A list's rows go up and down with the arrows; elsewhere they are the volume keys.
bool in_list(GtkWindow* window) {
    for (GtkWidget* focus = gtk_window_get_focus(window); focus; focus = gtk_widget_get_parent(focus))
        if (GTK_IS_LIST_BOX(focus)) return true;
    return false;
}

bool in_popover(GtkWindow* window) {
    for (GtkWidget* focus = gtk_window_get_focus(window); focus; focus = gtk_widget_get_parent(focus))
        if (GTK_IS_POPOVER(focus)) return true;
    return false;
}

// The keys a menu moves and chooses with.
bool menu_key(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Up: case GDK_KEY_KP_Up: case GDK_KEY_Down: case GDK_KEY_KP_Down:
    case GDK_KEY_Left: case GDK_KEY_KP_Left: case GDK_KEY_Right: case GDK_KEY_KP_Right:
    case GDK_KEY_Home: case GDK_KEY_End: case GDK_KEY_Escape: return true;
    default: return false;
    }
}

// Each of the player's commands as a window action, for the right-click menu.
void add_actions(GtkWidget* window, window_presenter* self) {
    for (auto const& key : player_keys()) {
        auto action = gobject_ptr<GSimpleAction>::adopt(g_simple_action_new(key.action, nullptr));
        g_object_set_data(G_OBJECT(action.get()), "player-command", GINT_TO_POINTER(static_cast<int>(key.command) + 1));
        g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer self) {
            auto command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(action), "player-command")) - 1;
            try {
                static_cast<window_presenter*>(self)->run(static_cast<player_command>(command));
            } catch (...) {
                report_current_exception();
            }
        }), self);
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
    }
    // The repeat modes of the menu: the action's state is the queue's mode, by name.
    auto repeat = gobject_ptr<GSimpleAction>::adopt(g_simple_action_new_stateful(
        "repeat", G_VARIANT_TYPE_STRING, g_variant_new_string(repeat_mode_name(queue_playback::get().repeat()))));
    g_signal_connect(repeat.get(), "change-state", G_CALLBACK(+[](GSimpleAction*, GVariant* value, gpointer) {
        if (auto mode = repeat_mode_named(g_variant_get_string(value, nullptr))) queue_playback::get().repeat(*mode);
    }), nullptr);
    g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(repeat.get()));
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
    // Capture phase, so a focused button or menu item does not swallow Space or the arrows; what is
    // typed into a text entry is left to it (see on_key_pressed).
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    gtk_widget_add_controller(window_.get(), keys);
    keyPressed_ = connect<&window_presenter::on_key_pressed>(keys, "key-pressed", this);
    // Copies only: a drop taken as a move, even one finished as a copy, reaches a GTK drag source on
    // X11 as a move done, and the source is told to delete what was dragged.
    GtkDropTarget* drop = gtk_drop_target_new(G_TYPE_INVALID, GDK_ACTION_COPY);
    std::size_t count = 0;
    GType const* types = droppable_types(&count);
    gtk_drop_target_set_gtypes(drop, const_cast<GType*>(types), count);
    gtk_widget_add_controller(window_.get(), GTK_EVENT_CONTROLLER(drop));
    dropped_ = connect<&window_presenter::on_drop>(drop, "drop", this);
    dropTarget_ = drop;
    // Something dragged over the window may be dropped: the components load meanwhile.
    g_signal_connect(drop, "notify::current-drop",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { load_components_soon(); }), nullptr);
    closing_ = connect<&window_presenter::on_close_request>(window_.get(), "close-request", this);
    add_actions(window_.get(), this);
    // A right-click on the picture opens the menu of every command, each with its key.
    menu_ = gtk_popover_menu_new_from_model(G_MENU_MODEL(player_menu().get()));
    gtk_popover_set_has_arrow(GTK_POPOVER(menu_), FALSE);
    gtk_widget_set_parent(menu_, contentBox_.get());
    align_popover_to_start(menu_);  // it opens from the pointer in the reading direction
    key_labels_left_to_right(menu_);
    GtkGesture* right_click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(right_click), GDK_BUTTON_SECONDARY);
    gtk_widget_add_controller(contentBox_.get(), GTK_EVENT_CONTROLLER(right_click));
    rightClicked_ = connect<&window_presenter::on_right_click>(right_click, "pressed", this);

    queueWatch_ = queue_playback::get().watch([this] {
        GAction* repeat = g_action_map_lookup_action(G_ACTION_MAP(window_.get()), "repeat");
        g_simple_action_set_state(G_SIMPLE_ACTION(repeat),
                                  g_variant_new_string(repeat_mode_name(queue_playback::get().repeat())));
    });
    element_->set_presenter({
        .content_changed = [this](xaml::Window&) { show_content(); },
        .activated = [this](xaml::Window&) { activate(); },
    });
    show_content();
}

window_presenter::~window_presenter() {
    queue_playback::get().unwatch(queueWatch_);
    gtk_widget_unparent(menu_);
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
    auto command = player_command_for(keyval, state);
    if (!command) return FALSE;
    // An open menu keeps the keys that move through it and close it; the others are the player's.
    if (in_popover(window()) && menu_key(keyval)) return FALSE;
    bool up_or_down = keyval == GDK_KEY_Up || keyval == GDK_KEY_KP_Up || keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down;
    if (up_or_down && in_list(window())) return FALSE;
    // Esc leaves full screen, else gives up an open in progress, wherever the focus is.
    if (*command == player_command::leave) return run(*command);
    // What is typed belongs to a text entry with the focus; Ctrl and the function keys are no typing,
    // but Ctrl+V is the entry's paste.
    bool beside_typing = (state & GDK_CONTROL_MASK) ? *command != player_command::paste_address
                                                    : keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F35;
    if (!beside_typing && typing(window())) return FALSE;
    return run(*command);
}

bool window_presenter::run(player_command command) {
    GtkWindow* gtk_window = window();
    switch (command) {
    case player_command::full_screen: toggle_fullscreen(gtk_window); return true;
    case player_command::leave:
        if (is_fullscreen(gtk_window)) {
            set_fullscreen(gtk_window, false);
            return true;
        }
        break;
    case player_command::open_file:
        if (auto button = xaml::first_element<xaml::ButtonBase>(element_->Content())) button->raise_click();
        return true;
    case player_command::open_address: type_address(); return true;
    case player_command::paste_address: paste_address(); return true;
    case player_command::shortcuts: show_shortcuts(gtk_window); return true;
    case player_command::close_window: gtk_window_close(gtk_window); return true;
    case player_command::quit: gtk_widget_activate_action(GTK_WIDGET(gtk_window), "app.quit", nullptr); return true;
    case player_command::next_entry: return queue_playback::get().next();
    case player_command::previous_entry: return queue_playback::get().previous();
    case player_command::repeat_this: {
        auto& queue = queue_playback::get();
        queue.repeat(queue.repeat() == repeat_mode::this_entry ? repeat_mode::off : repeat_mode::this_entry);
        return true;
    }
    default: break;
    }
    media_element_presenter* media = first_media(contentBox_.get());
    if (!media) return false;
    switch (command) {
    case player_command::play_pause: media->toggle_play(); return true;
    case player_command::seek_back: media->seek_by(-seek_step); return true;
    case player_command::seek_forward: media->seek_by(seek_step); return true;
    case player_command::next_frame: media->step_frame(1); return true;
    case player_command::previous_frame: media->step_frame(-1); return true;
    // Without chapters the key goes on: the focused seek bar pages by it.
    case player_command::next_chapter: return media->step_chapter(true);
    case player_command::previous_chapter: return media->step_chapter(false);
    case player_command::volume_up: media->volume_by(volume_step); return true;
    case player_command::volume_down: media->volume_by(-volume_step); return true;
    case player_command::mute: media->toggle_mute(); return true;
    case player_command::next_audio: media->cycle_audio(); return true;
    case player_command::next_subtitles: media->cycle_subtitles(); return true;
    case player_command::previous_subtitles: media->cycle_subtitles_back(); return true;
    case player_command::toggle_subtitles: media->toggle_subtitles(); return true;
    case player_command::load_subtitles: media->load_subtitle_file(); return true;
    case player_command::slower: media->speed_by(-1); return true;
    case player_command::faster: media->speed_by(1); return true;
    case player_command::deinterlace: media->toggle_deinterlacing(); return true;
    case player_command::screenshot: media->save_screenshot(true); return true;
    case player_command::screenshot_without_subtitles: media->save_screenshot(false); return true;
    case player_command::even_loudness: media->toggle_loudness(); return true;
    case player_command::fill_window: media->toggle_fill(); return true;
    case player_command::next_aspect: media->next_aspect(); return true;
    case player_command::sound_later: media->sound_delay_by(1); return true;
    case player_command::sound_earlier: media->sound_delay_by(-1); return true;
    case player_command::subtitles_earlier: media->subtitle_delay_by(-1); return true;
    case player_command::subtitles_later: media->subtitle_delay_by(1); return true;
    case player_command::reset_sync: media->reset_sync(); return true;
    case player_command::leave: return media->abandon_open();
    default: return false;
    }
}

// The pane opens with the focus in its address box.
void window_presenter::type_address() {
    if (auto split = xaml::first_element<xaml::SplitView>(element_->Content())) split->IsPaneOpen(true);
    if (GtkWidget* entry = first_entry(contentBox_.get())) gtk_widget_grab_focus(entry);
}

// What the clipboard holds opens as if typed into the address box and entered.
void window_presenter::paste_address() {
    GdkClipboard* clipboard = gtk_widget_get_clipboard(window_.get());
    gdk_clipboard_read_text_async(clipboard, nullptr, +[](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
        if (error) {
            g_warning("The clipboard could not be read: %s", error->message);
            g_error_free(error);
            return;
        }
        if (!text) return;  // nothing, or no text, on the clipboard
        std::string address = g_strstrip(text);
        g_free(text);
        if (!address.empty() && xaml::enter_address(hstring::from_utf8(address))) {
            remember_entered(address);
            queue_playback::get().opened_by_hand(address);
        }
    }, nullptr);
}

void window_presenter::on_right_click(int, double x, double y) {
    media_element_presenter* media = first_media(contentBox_.get());
    if (!media) return;
    GtkWidget* picked = gtk_widget_pick(contentBox_.get(), x, y, GTK_PICK_DEFAULT);
    if (!picked || (picked != media->widget() && !gtk_widget_is_ancestor(picked, media->widget()))) return;
    GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(menu_), &at);
    gtk_popover_popup(GTK_POPOVER(menu_));
}

// What is dropped becomes the queue (a folder its media files, a playlist its entries), or, with
// Shift or Ctrl held, joins it. Subtitle files dropped go to the video that plays, or to the media
// dropped beside them; they are never typed into the address box.
gboolean window_presenter::on_drop(GValue const* value, double, double) {
    auto addresses = dropped_addresses(value);
    auto subtitles = dropped_subtitle_files(value);
    if (addresses.empty() && subtitles.empty()) return FALSE;
    // The address box is there while media plays too, in the closed pane.
    if (!addresses.empty() && !xaml::has_address_box()) return FALSE;
    gtk_window_present(window());
    bool opening = false;
    if (!addresses.empty()) {
        // The keyboard's own state: a drop's events carry no modifiers on every backend. GTK's drag
        // sources take Shift for a move, which the window refuses (the dragged file must stay where it
        // is), so Ctrl, a copy, adds too.
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_.get()));
        GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr;
        GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(dropTarget_));
        if (keyboard) state = GdkModifierType(state | gdk_device_get_modifier_state(keyboard));
        opening = !(state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK));
        if (opening)
            queue_playback::get().play_now(addresses);
        else
            queue_playback::get().enqueue(addresses);
    }
    if (!subtitles.empty())
        if (media_element_presenter* media = first_media(contentBox_.get()))
            media->add_subtitle_files(subtitles, opening);
    return TRUE;
}

void window_presenter::take_keyboard_back() {
    // A window manager would make the window active again; without one the keyboard goes nowhere.
    gtk_window_present(window());
    GtkWidget* focus = gtk_window_get_focus(window());
    if (focus && gtk_widget_get_mapped(focus)) return;
    if (media_element_presenter* media = first_media(contentBox_.get()))
        media->take_focus();
    else if (GtkWidget* entry = first_entry(contentBox_.get()))
        gtk_widget_grab_focus(entry);
}

void window_presenter::activate() {
    gtk_window_present(window());
    if (shown_) return;
    shown_ = true;
    if (GtkWidget* entry = first_entry(contentBox_.get())) gtk_widget_grab_focus(entry);
}

}  // namespace platform::desktop
