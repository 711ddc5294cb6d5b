#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// The addresses entered before, offered in a list under the address box: those that match what
// the box holds as the user types, and all of them when the empty box gets the focus or Down is
// pressed in it, with "Clear recent addresses" at the end. Down and Up walk the list and put the
// address into the box, a click does the same, Enter then opens it as any text there; Enter (or a
// click) on the last entry empties the list instead. The list never takes the keyboard: every key
// stays with the box, and the entry chosen is the list's selected row for a screen reader.
class address_suggestions {
public:
    // `clear_recent` forgets the addresses entered before.
    address_suggestions(GtkWidget* entry, std::function<void()> clear_recent);
    address_suggestions(address_suggestions const&) = delete;
    address_suggestions& operator=(address_suggestions const&) = delete;
    ~address_suggestions();

    // The user changed the box's text; `recent` holds the addresses entered before, newest first.
    void text_changed(std::vector<std::string> const& recent);
    // The box got the focus: an empty box offers them all.
    void focused(std::vector<std::string> const& recent);
    // A key pressed in the box: true when the list took it. Down with no list shown offers them.
    bool key_pressed(guint keyval, std::vector<std::string> const& recent);
    // Enter released in the box: true when the list took it (the last entry chosen: the list is
    // emptied), false when it is the box's to open what it holds.
    bool entered();
    void hide();

private:
    void show(std::vector<std::string> const& addresses);
    int rows() const { return shown_.empty() ? 0 : static_cast<int>(shown_.size()) + 1; }
    bool clear_chosen() const { return !shown_.empty() && selected_ == static_cast<int>(shown_.size()); }
    void clear();
    void choose(int row);
    void tell_reader(std::string const& text);
    void on_row_activated(GtkListBoxRow* row);

    GtkWidget* entry_;
    std::function<void()> clearRecent_;
    std::string typed_;  // what the box held when the list was shown
    GtkWidget* popover_;
    GtkWidget* list_;
    std::vector<std::string> shown_;
    int selected_ = -1;
    bool choosing_ = false;  // the box's text is being set from the list
    signal_connection activated_;
};

// The addresses among `recent` (newest first) that `typed` is the start of, or holds, without case;
// none for an empty text or one that is already an address of them alone.
std::vector<std::string> matching_addresses(std::vector<std::string> const& recent, std::string const& typed);

}  // namespace platform::desktop
