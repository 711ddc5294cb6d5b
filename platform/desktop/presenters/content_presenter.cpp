/*
 * Shows the content of either of two control kinds in one box, filling its single slot at
 * construction and again when Content changes.
 */
#include "platform/desktop/presenters/content_presenter.h"

namespace platform::desktop {

content_presenter::content_presenter(com_ptr<xaml::ContentControl> const& control)
    : presenter{control, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)},
      contentControl_{control},
      content_{GTK_BOX(widget())} {
    show_content();
    watch();
}

content_presenter::content_presenter(com_ptr<xaml::UserControl> const& control)
    : presenter{control, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)}, userControl_{control}, content_{GTK_BOX(widget())} {
    show_content();
    watch();
}

void content_presenter::changed(std::u16string_view property) {
    if (property == u"Content") show_content();
}

void content_presenter::show_content() {
    // Each constructor sets one of the two pointers and leaves the other null, so an empty
    // contentControl_ means userControl_ is to be read.
    if (contentControl_) {
        content_.show(present_content(contentControl_->Content()));
    } else {
        content_.show(present(userControl_->Content()));
    }
}

}  // namespace platform::desktop
