/*
 * Shows a text block as a wrapping, left-aligned GTK label, setting text and font size once at
 * construction and again when either property changes.
 */
#include "platform/desktop/presenters/text_block_presenter.h"

#include <cmath>

namespace platform::desktop {

text_block_presenter::text_block_presenter(com_ptr<xaml::TextBlock> const& block)
    : presenter{block, gtk_label_new(nullptr)}, block_{block} {
    gtk_label_set_xalign(GTK_LABEL(widget()), 0);
    gtk_label_set_wrap(GTK_LABEL(widget()), TRUE);
    show_text();
    show_font_size();
    watch();
}

void text_block_presenter::changed(std::u16string_view property) {
    if (property == u"Text") show_text();
    if (property == u"FontSize") show_font_size();
}

void text_block_presenter::show_text() { gtk_label_set_text(GTK_LABEL(widget()), utf8(block_->Text()).c_str()); }

void text_block_presenter::show_font_size() {
    // A XAML font size is in pixels.
    PangoAttrList* attributes = pango_attr_list_new();
    // Pango counts 1024 units to the pixel, so a size of 14.5 becomes 14848. At 0 or below no
    // attribute is added and the label keeps its styled size.
    auto size = static_cast<int>(std::lround(block_->FontSize() * PANGO_SCALE));
    if (size > 0) pango_attr_list_insert(attributes, pango_attr_size_new_absolute(size));
    gtk_label_set_attributes(GTK_LABEL(widget()), attributes);
    // The label holds its own reference to the list, so this one is given up.
    pango_attr_list_unref(attributes);
}

}  // namespace platform::desktop
