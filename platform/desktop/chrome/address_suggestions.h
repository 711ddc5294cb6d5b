#pragma once

#include <string>
#include <vector>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// The addresses entered before that match what the address box holds, offered in a list under it
// as the user types: Down and Up walk the list and put the address into the box, a click does the
// same, Enter then opens it as any text there. The list never takes the keyboard: every key stays
// with the box.
class address_suggestions {
public:
    explicit address_suggestions(GtkWidget* entry);
    address_suggestions(address_suggestions const&) = delete;
    address_suggestions& operator=(address_suggestions const&) = delete;
    ~address_suggestions();

    // The user changed the box's text; `recent` holds the addresses entered before, newest first.
    void text_changed(std::vector<std::string> const& recent);
    // A key pressed in the box: true when the list took it.
    bool key_pressed(guint keyval);
    void hide();

private:
    void show(std::vector<std::string> const& addresses);
    void choose(int row);
    void on_row_activated(GtkListBoxRow* row);

    GtkWidget* entry_;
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
