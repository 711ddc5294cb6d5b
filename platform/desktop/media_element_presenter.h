#pragma once

#include "platform/desktop/presenter.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// MediaElement: its area of the page, black until pictures are drawn there. The area takes the
// focus, so keys typed while media plays have somewhere to go.
class media_element_presenter final : public presenter {
public:
    explicit media_element_presenter(com_ptr<media::MediaElement> const& element);

private:
    void changed(std::u16string_view) override {}
    void on_pressed(gint presses, double x, double y);

    com_ptr<media::MediaElement> element_;
    GtkGesture* click_;
    signal_connection pressed_;
};

}  // namespace platform::desktop
