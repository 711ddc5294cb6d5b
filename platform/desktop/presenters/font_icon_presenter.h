#pragma once

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// FontIcon: a label with the glyph, in the icon's font family when it names one.
class font_icon_presenter final : public presenter {
public:
    explicit font_icon_presenter(com_ptr<xaml::FontIcon> const& icon);

private:
    void changed(std::u16string_view property) override;
    void show();

    com_ptr<xaml::FontIcon> icon_;
};

}  // namespace platform::desktop
