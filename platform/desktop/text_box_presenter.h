#pragma once

#include "platform/desktop/presenter.h"

namespace platform::desktop {

// TextBox: a GtkEntry. Text both ways, PlaceholderText, and KeyUp from the entry's key releases.
// What was entered (Enter released and taken by a handler) is remembered with the player's state.
class text_box_presenter final : public presenter {
public:
    explicit text_box_presenter(com_ptr<xaml::TextBox> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_text();
    void show_placeholder();
    void on_changed();
    void on_key_released(guint keyval, guint keycode, GdkModifierType state);

    com_ptr<xaml::TextBox> control_;
    GtkEventController* keys_;
    signal_connection changed_;
    signal_connection keyReleased_;
};

}  // namespace platform::desktop
