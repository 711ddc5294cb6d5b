#pragma once

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// TextBlock: a GtkLabel with the text at the block's font size, wrapped when it does not fit.
class text_block_presenter final : public presenter {
public:
    explicit text_block_presenter(com_ptr<xaml::TextBlock> const& block);

private:
    void changed(std::u16string_view property) override;
    void show_text();
    void show_font_size();

    com_ptr<xaml::TextBlock> block_;
};

}  // namespace platform::desktop
