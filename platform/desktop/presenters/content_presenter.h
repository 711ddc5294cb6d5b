#pragma once

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// Frame, Page, UserControl and ContentControl: a box showing the content, replaced when it changes.
class content_presenter final : public presenter {
public:
    explicit content_presenter(com_ptr<xaml::ContentControl> const& control);
    explicit content_presenter(com_ptr<xaml::UserControl> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_content();

    com_ptr<xaml::ContentControl> contentControl_;
    com_ptr<xaml::UserControl> userControl_;
    child_slot content_;
};

}  // namespace platform::desktop
