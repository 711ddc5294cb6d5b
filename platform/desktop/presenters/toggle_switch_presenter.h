#pragma once

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// ToggleSwitch: its header as a label above a GtkSwitch; IsOn both ways.
class toggle_switch_presenter final : public presenter {
public:
    explicit toggle_switch_presenter(com_ptr<xaml::ToggleSwitch> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_header();
    void on_active_changed(GParamSpec*);

    com_ptr<xaml::ToggleSwitch> control_;
    GtkWidget* header_;
    GtkWidget* switch_;
    signal_connection activeChanged_;
};

}  // namespace platform::desktop
