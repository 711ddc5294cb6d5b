/*
 * Shows the shared play queue as list rows and turns clicks and keys on them into calls on
 * queue_playback. Data runs in a circle: a handler changes the queue, the watcher calls rebuild(),
 * and rebuild() makes every row anew from the queue. Rows and buttons carry their entry's index as
 * object data, which holds only until the next change, so handlers read it first. Because
 * rebuilding destroys the focused widget, rebuild() and the handlers work together, partly through
 * focusedInList_, to put the keyboard focus back.
 */
#include "platform/desktop/chrome/queue_list.h"

#include <filesystem>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/queue_playback.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

constexpr char index_key[] = "tavolinquester-queue-index";
constexpr char job_key[] = "tavolinquester-queue-job";
// Starts at 1 so that no job is stored as a null pointer, which is what object data gives for a
// key that was not set.
enum class job { up = 1, down, remove };

// An entry as the list shows it: a file by its name, an address as it is.
std::string shown_entry(std::string const& entry) {
    std::filesystem::path path{entry};
    // An address, or a path that ends in a slash and so has no file name, is shown whole;
    // "/music/a.ogg" becomes "a.ogg".
    if (entry.find("://") != std::string::npos || !path.has_filename()) return entry;
    return path.filename().string();
}

// Undoes the shift made by set_index. The widget must have been given an index there, otherwise
// the missing data reads as 0 and the result wraps to a huge number.
std::size_t index_of(GtkWidget* widget) {
    return static_cast<std::size_t>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), index_key)) - 1);
}

// Stored one higher, since a null pointer as object data is the same as no data: index 0 is kept
// as 1.
void set_index(GtkWidget* widget, std::size_t index) {
    g_object_set_data(G_OBJECT(widget), index_key, GINT_TO_POINTER(static_cast<int>(index) + 1));
}

}  // namespace

queue_list::queue_list()
    : box_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 4)}, list_{gtk_list_box_new()} {
    // Takes a reference of its own, so the box stays alive whether or not it has a parent; the
    // destructor gives it back.
    g_object_ref_sink(box_);
    gtk_widget_set_margin_start(box_, 8);
    gtk_widget_set_margin_end(box_, 8);
    gtk_widget_set_margin_bottom(box_, 8);
    GtkWidget* heading = gtk_label_new(foundation::translated("Queue"));
    gtk_widget_add_css_class(heading, "heading");
    gtk_widget_set_halign(heading, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box_), heading);
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list_), TRUE);
    gtk_widget_add_css_class(list_, "boxed-list");
    accessible_label(list_, foundation::translated("Queue"));
    gtk_box_append(GTK_BOX(box_), list_);
    g_signal_connect(list_, "row-activated", G_CALLBACK(&queue_list::on_row_activated), this);
    // Before the window's own keys: Alt+Up and Alt+Down are no volume keys here.
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(&queue_list::on_key), this);
    gtk_widget_add_controller(list_, keys);
    // The handle is kept for unwatch() in the destructor; the rebuild() that follows fills the
    // list with what the queue holds already.
    watch_ = queue_playback::get().watch([this] { rebuild(); });
    rebuild();
}

queue_list::~queue_list() {
    // The watcher's function captures this, so it has to go before the widgets it rebuilds are
    // released.
    queue_playback::get().unwatch(watch_);
    g_signal_handlers_disconnect_by_data(list_, this);
    g_object_unref(box_);
}

// The index is fixed into the row and its buttons here, so a row is never moved or reused: after
// any change to the queue, rebuild() makes new ones. The returned row is still unattached, and the
// caller appends it.
GtkWidget* queue_list::row_for(std::size_t index, std::string const& entry, bool current) {
    std::string name = shown_entry(entry);
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    // The mark is what the eye sees; the name says it to a screen reader.
    GtkWidget* label = gtk_label_new(((current ? "\u25B6 " : "") + name).c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_widget_set_tooltip_text(label, entry.c_str());
    gtk_box_append(GTK_BOX(content), label);
    std::size_t count = queue_playback::get().queue().size();
    struct button_kind {
        job what;
        char const* icon;
        char const* named;
        bool shown;
    };
    // Each row gets all three buttons; `shown` only decides whether one can be pressed, so the
    // buttons stay aligned from row to row. With 3 entries, index 0 cannot go up, and index 2
    // cannot go down because 2 + 1 < 3 is false.
    for (auto const& [what, icon, named, shown] :
         {button_kind{job::up, "go-up-symbolic", foundation::translatable("Move %s up"), index > 0},
          button_kind{job::down, "go-down-symbolic", foundation::translatable("Move %s down"), index + 1 < count},
          button_kind{job::remove, "list-remove-symbolic", foundation::translatable("Remove %s from the queue"), true}}) {
        GtkWidget* button = gtk_button_new_from_icon_name(icon);
        gtk_widget_add_css_class(button, "flat");
        std::string text = foundation::translated_with(named, {name});
        gtk_widget_set_tooltip_text(button, text.c_str());
        accessible_label(button, text);
        set_index(button, index);
        g_object_set_data(G_OBJECT(button), job_key, GINT_TO_POINTER(static_cast<int>(what)));
        gtk_widget_set_sensitive(button, shown);
        g_signal_connect(button, "clicked", G_CALLBACK(&queue_list::on_button), this);
        gtk_box_append(GTK_BOX(content), button);
    }
    GtkWidget* row = gtk_list_box_row_new();
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), content);
    set_index(row, index);
    accessible_label(row, current ? foundation::translated_with("%s, playing", {name}) : name);
    return row;
}

void queue_list::rebuild() {
    // The focus is noted before the rows are removed, as it would be lost with them.
    GtkRoot* root = gtk_widget_get_root(list_);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    bool focused = focus && gtk_widget_is_ancestor(focus, list_);
    std::size_t focusedIndex = 0;
    // The focus may be on a button inside a row, so the walk goes up through the parents to find
    // the row and its index.
    if (focused)
        for (GtkWidget* at = focus; at && at != list_; at = gtk_widget_get_parent(at))
            if (GTK_IS_LIST_BOX_ROW(at)) focusedIndex = index_of(at);
    // Row 0 is taken each time because the remaining rows move up after a removal.
    while (GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), 0))
        gtk_list_box_remove(GTK_LIST_BOX(list_), GTK_WIDGET(row));
    auto const& queue = queue_playback::get().queue();
    // Hides the heading together with the list when the queue is empty.
    gtk_widget_set_visible(box_, !queue.empty());
    for (std::size_t i = 0; i < queue.size(); ++i) {
        bool current = queue.current() == i;
        GtkWidget* row = row_for(i, queue.entries()[i], current);
        gtk_list_box_append(GTK_LIST_BOX(list_), row);
        if (current) gtk_list_box_select_row(GTK_LIST_BOX(list_), GTK_LIST_BOX_ROW(row));
    }
    // The index is held within the new list: with the focus on entry 2 of 3 and that entry
    // removed, min(2, 1) gives 1, the new last one. An empty queue gives 0, for which focus_row
    // finds no row and does nothing.
    if (focused || focusedInList_) focus_row(std::min(focusedIndex, queue.size() ? queue.size() - 1 : 0));
    focusedInList_ = false;
}

void queue_list::focus_row(std::size_t index) {
    // An index without a row gives null here, and the focus stays where it is.
    if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), static_cast<int>(index)))
        gtk_widget_grab_focus(GTK_WIDGET(row));
}

void queue_list::on_row_activated(GtkListBox*, GtkListBoxRow* row, gpointer) {
    queue_playback::get().play(index_of(GTK_WIDGET(row)));
}

void queue_list::on_button(GtkButton* button, gpointer data) {
    auto* self = static_cast<queue_list*>(data);
    // The index and the job are copied out before the queue changes, since a rebuild takes this
    // button's row out of the list.
    std::size_t index = index_of(GTK_WIDGET(button));
    auto what = static_cast<job>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), job_key)));
    auto& queue = queue_playback::get();
    self->focusedInList_ = true;  // the rebuilt list keeps the keys, on the entry where it went
    switch (what) {
    case job::up:
        // Without this test index - 1 would wrap round for the first entry, as the index is
        // unsigned.
        if (index > 0) queue.move(index, index - 1);
        break;
    // The last entry's button is insensitive, which keeps index + 1 within the queue.
    case job::down: queue.move(index, index + 1); break;
    case job::remove: queue.remove(index); break;
    }
}

gboolean queue_list::on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    auto* self = static_cast<queue_list*>(data);
    GtkListBoxRow* row = nullptr;
    GtkRoot* root = gtk_widget_get_root(self->list_);
    // Looks for the row that holds the focus, be it the row itself or one of its buttons; with the
    // focus elsewhere the key is passed on.
    for (GtkWidget* at = root ? gtk_root_get_focus(root) : nullptr; at && at != self->list_; at = gtk_widget_get_parent(at))
        if (GTK_IS_LIST_BOX_ROW(at)) row = GTK_LIST_BOX_ROW(at);
    if (!row) return FALSE;
    std::size_t index = index_of(GTK_WIDGET(row));
    auto& queue = queue_playback::get();
    bool alt = (state & GDK_ALT_MASK) != 0;
    if (keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) {
        // Set before the removal, so that it already holds when rebuild() reads and clears it.
        self->focusedInList_ = true;
        queue.remove(index);
        return TRUE;
    }
    // On the first entry the condition fails and the function returns FALSE, so the key goes on to
    // other handlers; TRUE would stop it here.
    if (alt && (keyval == GDK_KEY_Up || keyval == GDK_KEY_KP_Up) && index > 0) {
        queue.move(index, index - 1);
        // Comes after the move so the focus follows the entry: rebuild() puts it back at the old
        // index, where the neighbour now stands. Moving entry 2 up ends with the focus on row 1.
        self->focus_row(index - 1);
        return TRUE;
    }
    // The sum avoids size() - 1, which would wrap for an empty queue; on the last entry the key is
    // passed on.
    if (alt && (keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down) && index + 1 < queue.queue().size()) {
        queue.move(index, index + 1);
        self->focus_row(index + 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace platform::desktop
