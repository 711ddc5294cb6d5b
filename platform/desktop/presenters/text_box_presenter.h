#pragma once

#include <memory>

#include "platform/desktop/chrome/address_suggestions.h"
#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// TextBox: a GtkEntry. Text both ways, PlaceholderText, and KeyUp from the entry's key releases.
// What was entered (Enter released and taken by a handler) is remembered with the player's state
// once it opens, and what was entered before is offered in the box (address_suggestions).
class text_box_presenter final : public presenter {
public:
    explicit text_box_presenter(com_ptr<xaml::TextBox> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_text();
    void show_placeholder();
    void on_changed();
    void on_key_released(guint keyval, guint keycode, GdkModifierType state);
    gboolean on_key_pressed(guint keyval, guint keycode, GdkModifierType state);
    void on_focus_left();
    void on_focus_entered();

    com_ptr<xaml::TextBox> control_;
    GtkEventController* keys_;
    signal_connection changed_;
    signal_connection keyReleased_;
    signal_connection keyPressed_;
    signal_connection focusLeft_;
    signal_connection focusEntered_;
    std::unique_ptr<address_suggestions> suggestions_;
};

}  // namespace platform::desktop
