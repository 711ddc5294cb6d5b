/*
 * Keeps a popover list under a text entry in step with what the entry holds. Typing, focus and
 * Down all end in show(), which rebuilds the rows and remembers the text held at that moment;
 * arrows and clicks go through choose(), which writes a row's text back into the entry. An empty
 * shown_ means that no list is offered, and the other methods test it through rows() and
 * clear_chosen(). While the list itself writes to the entry, choosing_ is set so that
 * text_changed() ignores the change.
 */
#include "platform/desktop/chrome/address_suggestions.h"

#include <algorithm>
#include <cctype>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/chrome/popover_alignment.h"
#include "platform/foundation/text.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// Caps matches only: a list offered for an empty box is passed to show() whole.
constexpr std::size_t most_shown = 6;


}  // namespace

// With "RA" typed and "extra", "Radio", "ra" as recent, "ra" is skipped as equal, "Radio" starts
// with it and "extra" holds it, so the result is "Radio", "extra".
std::vector<std::string> matching_addresses(std::vector<std::string> const& recent, std::string const& typed) {
    std::vector<std::string> starting, holding;
    // An empty text would otherwise count as the start of every address.
    if (typed.empty()) return {};
    std::string wanted = foundation::ascii_lowercase(typed);
    for (auto const& address : recent) {
        std::string candidate = foundation::ascii_lowercase(address);
        if (candidate == wanted) continue;
        // Searching backwards from position 0 can match only at position 0, so this tests the
        // start without scanning the rest.
        if (candidate.rfind(wanted, 0) == 0)
            starting.push_back(address);
        else if (candidate.find(wanted) != std::string::npos)
            holding.push_back(address);
    }
    // Those that start with the text first, then those that hold it, each newest first.
    starting.insert(starting.end(), holding.begin(), holding.end());
    // Cutting after the merge drops the weaker matches first: 5 that start and 4 that hold leave 5
    // and 1.
    if (starting.size() > most_shown) starting.resize(most_shown);
    return starting;
}

address_suggestions::address_suggestions(GtkWidget* entry, std::function<void()> clear_recent)
    : entry_{entry}, clearRecent_{std::move(clear_recent)}, popover_{gtk_popover_new()}, list_{gtk_list_box_new()} {
    gtk_popover_set_autohide(GTK_POPOVER(popover_), FALSE);  // no grab: the keys stay with the box
    gtk_popover_set_has_arrow(GTK_POPOVER(popover_), FALSE);
    gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
    align_popover_to_start(popover_);  // under the box's start
    gtk_widget_set_can_focus(popover_, FALSE);
    gtk_widget_set_can_focus(list_, FALSE);
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list_), TRUE);
    gtk_popover_set_child(GTK_POPOVER(popover_), list_);
    // The popover is attached by hand rather than through a container, so the destructor has to
    // detach it.
    gtk_widget_set_parent(popover_, entry_);
    accessible_label(list_, foundation::translated("Addresses entered before"));
    activated_ = connect<&address_suggestions::on_row_activated>(list_, "row-activated", this);
}

// The handler is bound to this object, so it is disconnected before the widgets are let go.
address_suggestions::~address_suggestions() {
    activated_.disconnect();
    gtk_widget_unparent(popover_);
}

void address_suggestions::text_changed(std::vector<std::string> const& recent) {
    if (choosing_) return;
    show(matching_addresses(recent, gtk_editable_get_text(GTK_EDITABLE(entry_))));
}

void address_suggestions::focused(std::vector<std::string> const& recent) {
    if (*gtk_editable_get_text(GTK_EDITABLE(entry_)) == '\0') show(recent);
}

void address_suggestions::show(std::vector<std::string> const& addresses) {
    shown_ = addresses;
    // No row is chosen yet; -1 never equals the size, so clear_chosen() stays false until choose()
    // runs.
    selected_ = -1;
    // choose() overwrites the entry, so the user's own text is kept here for the last row and for
    // clear() to put back.
    typed_ = gtk_editable_get_text(GTK_EDITABLE(entry_));
    while (GtkWidget* child = gtk_widget_get_first_child(list_)) gtk_list_box_remove(GTK_LIST_BOX(list_), child);
    for (auto const& address : shown_) {
        GtkWidget* label = gtk_label_new(address.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
        // Appending wraps the label in a row, so its parent can be labelled only after this.
        gtk_list_box_append(GTK_LIST_BOX(list_), label);
        accessible_label(gtk_widget_get_parent(label), address);  // the row is what a reader names
    }
    // Without addresses there is no row for clearing either, which is why rows() is 0 here and
    // otherwise one more than the addresses.
    if (shown_.empty()) {
        gtk_popover_popdown(GTK_POPOVER(popover_));
        return;
    }
    std::string clear_text = foundation::translated("Clear recent addresses");
    GtkWidget* clear = gtk_label_new(clear_text.c_str());
    gtk_label_set_xalign(GTK_LABEL(clear), 0);
    gtk_widget_add_css_class(clear, "dim-label");  // not an address: set apart from them
    gtk_list_box_append(GTK_LIST_BOX(list_), clear);
    accessible_label(gtk_widget_get_parent(clear), clear_text);
    gtk_popover_popup(GTK_POPOVER(popover_));
}

void address_suggestions::hide() {
    shown_.clear();
    selected_ = -1;
    gtk_popover_popdown(GTK_POPOVER(popover_));
    tell_reader("");
}

// The focus stays in the box while the arrows go through the list, and a reader says only what the
// focused node does: a new description of it. The box's description is the row chosen.
void address_suggestions::tell_reader(std::string const& text) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
}

// hide() empties shown_ but leaves typed_ alone, so the text can still be restored after it.
void address_suggestions::clear() {
    hide();
    if (clearRecent_) clearRecent_();
    choosing_ = true;
    gtk_editable_set_text(GTK_EDITABLE(entry_), typed_.c_str());
    choosing_ = false;
}

// Rows run from 0 to rows() - 1, the last being the one that clears; any other index changes
// nothing.
void address_suggestions::choose(int row) {
    if (row < 0 || row >= rows()) return;
    selected_ = row;
    gtk_list_box_select_row(GTK_LIST_BOX(list_), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), row));
    // The last entry is no address: the box shows what was typed meanwhile.
    std::string const& text = clear_chosen() ? typed_ : shown_[static_cast<std::size_t>(row)];
    // `text` may refer into shown_, which show() would replace, so the flag also keeps that
    // reference valid while the entry changes.
    choosing_ = true;
    gtk_editable_set_text(GTK_EDITABLE(entry_), text.c_str());
    gtk_editable_set_position(GTK_EDITABLE(entry_), -1);
    choosing_ = false;
    // The spoken position counts from 1 and leaves out the clearing row: row 0 of two addresses is
    // "1 of 2".
    tell_reader(clear_chosen() ? std::string{foundation::translated("Clear recent addresses")}
                               : foundation::translated_with("%s, recent address %s of %s",
                                                             {text, std::to_string(row + 1),
                                                              std::to_string(shown_.size())}));
}

bool address_suggestions::key_pressed(guint keyval, std::vector<std::string> const& recent) {
    bool down = keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down;
    // With no list, only Down is of interest, and it is taken only if it brought up something to
    // show.
    if (shown_.empty()) {
        if (!down) return false;
        std::string typed = gtk_editable_get_text(GTK_EDITABLE(entry_));
        show(typed.empty() ? recent : matching_addresses(recent, typed));
        return !shown_.empty();
    }
    switch (keyval) {
        case GDK_KEY_Down:
        // Both ends stop rather than wrap. With two addresses rows() is 3, so Down goes 0, 1, 2
        // and stays at 2; Up with nothing chosen gives max(-2, 0), the first row.
        case GDK_KEY_KP_Down: choose(std::min(selected_ + 1, rows() - 1)); return true;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: choose(std::max(selected_ - 1, 0)); return true;
        case GDK_KEY_Escape: hide(); return true;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter: return false;  // Enter is seen as it is released (entered)
        default: return false;
    }
}

bool address_suggestions::entered() {
    // This is asked before hide(), which resets the selection it depends on.
    if (clear_chosen()) {
        clear();
        return true;
    }
    hide();
    return false;  // the box's, to open what it holds
}

void address_suggestions::on_row_activated(GtkListBoxRow* row) {
    int index = gtk_list_box_row_get_index(row);
    // Sets selected_ from the clicked row, which the clear_chosen() test below relies on.
    choose(index);
    if (clear_chosen())
        clear();
    else
        hide();
    gtk_widget_grab_focus(entry_);
}

}  // namespace platform::desktop
