#pragma once

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// AppBarButton: a GtkButton showing the icon and the label; a click raises Click.
class app_bar_button_presenter final : public presenter {
public:
    explicit app_bar_button_presenter(com_ptr<xaml::AppBarButton> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_label();
    void on_clicked();

    com_ptr<xaml::AppBarButton> control_;
    GtkWidget* iconBox_;
    GtkWidget* label_;
    child_slot icon_;
    signal_connection clicked_;
};

}  // namespace platform::desktop
