#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

namespace platform::desktop {

// The queue as a list in the pane, below the page's own content, shown while the queue has
// entries. The entry playing is marked and named so ("…, playing"); a click or Enter on an entry
// plays it; each entry has buttons to move it up or down and to remove it, and the keys do the same
// on a focused entry (Alt+Up, Alt+Down, Delete).
class queue_list {
public:
    queue_list();
    ~queue_list();
    queue_list(queue_list const&) = delete;
    queue_list& operator=(queue_list const&) = delete;

    GtkWidget* widget() const noexcept { return box_; }

private:
    void rebuild();
    GtkWidget* row_for(std::size_t index, std::string const& entry, bool current);
    void focus_row(std::size_t index);
    static void on_row_activated(GtkListBox*, GtkListBoxRow* row, gpointer self);
    static gboolean on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer self);
    static void on_button(GtkButton* button, gpointer self);

    GtkWidget* box_;
    GtkWidget* list_;
    std::size_t watch_ = 0;
    bool focusedInList_ = false;  // kept across a rebuild, so the keys go on where they were
};

}  // namespace platform::desktop
