#include "platform/desktop/chrome/address_suggestions.h"

#include <algorithm>
#include <cctype>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/chrome/popover_alignment.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

constexpr std::size_t most_shown = 6;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> matching_addresses(std::vector<std::string> const& recent, std::string const& typed) {
    std::vector<std::string> starting, holding;
    if (typed.empty()) return {};
    std::string wanted = lower(typed);
    for (auto const& address : recent) {
        std::string candidate = lower(address);
        if (candidate == wanted) continue;
        if (candidate.rfind(wanted, 0) == 0)
            starting.push_back(address);
        else if (candidate.find(wanted) != std::string::npos)
            holding.push_back(address);
    }
    // Those that start with the text first, then those that hold it, each newest first.
    starting.insert(starting.end(), holding.begin(), holding.end());
    if (starting.size() > most_shown) starting.resize(most_shown);
    return starting;
}

address_suggestions::address_suggestions(GtkWidget* entry)
    : entry_{entry}, popover_{gtk_popover_new()}, list_{gtk_list_box_new()} {
    gtk_popover_set_autohide(GTK_POPOVER(popover_), FALSE);  // no grab: the keys stay with the box
    gtk_popover_set_has_arrow(GTK_POPOVER(popover_), FALSE);
    gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
    align_popover_to_start(popover_);  // under the box's start
    gtk_widget_set_can_focus(popover_, FALSE);
    gtk_widget_set_can_focus(list_, FALSE);
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list_), TRUE);
    gtk_popover_set_child(GTK_POPOVER(popover_), list_);
    gtk_widget_set_parent(popover_, entry_);
    accessible_label(list_, foundation::translated("Addresses entered before"));
    activated_ = connect<&address_suggestions::on_row_activated>(list_, "row-activated", this);
}

address_suggestions::~address_suggestions() {
    activated_.disconnect();
    gtk_widget_unparent(popover_);
}

void address_suggestions::text_changed(std::vector<std::string> const& recent) {
    if (choosing_) return;
    show(matching_addresses(recent, gtk_editable_get_text(GTK_EDITABLE(entry_))));
}

void address_suggestions::show(std::vector<std::string> const& addresses) {
    shown_ = addresses;
    selected_ = -1;
    while (GtkWidget* child = gtk_widget_get_first_child(list_)) gtk_list_box_remove(GTK_LIST_BOX(list_), child);
    for (auto const& address : shown_) {
        GtkWidget* label = gtk_label_new(address.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
        gtk_list_box_append(GTK_LIST_BOX(list_), label);
    }
    if (shown_.empty())
        gtk_popover_popdown(GTK_POPOVER(popover_));
    else
        gtk_popover_popup(GTK_POPOVER(popover_));
}

void address_suggestions::hide() {
    shown_.clear();
    selected_ = -1;
    gtk_popover_popdown(GTK_POPOVER(popover_));
}

void address_suggestions::choose(int row) {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    selected_ = row;
    gtk_list_box_select_row(GTK_LIST_BOX(list_), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), row));
    choosing_ = true;
    gtk_editable_set_text(GTK_EDITABLE(entry_), shown_[static_cast<std::size_t>(row)].c_str());
    gtk_editable_set_position(GTK_EDITABLE(entry_), -1);
    choosing_ = false;
}

bool address_suggestions::key_pressed(guint keyval) {
    if (shown_.empty()) return false;
    switch (keyval) {
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: choose(std::min(selected_ + 1, static_cast<int>(shown_.size()) - 1)); return true;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: choose(std::max(selected_ - 1, 0)); return true;
        case GDK_KEY_Escape: hide(); return true;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter: hide(); return false;  // Enter is the box's, to open what it holds
        default: return false;
    }
}

void address_suggestions::on_row_activated(GtkListBoxRow* row) {
    int index = gtk_list_box_row_get_index(row);
    choose(index);
    hide();
    gtk_widget_grab_focus(entry_);
}

}  // namespace platform::desktop
