/*
 * Draws an icon as label text, setting glyph and font together whenever either changes.
 */
#include "platform/desktop/presenters/font_icon_presenter.h"

namespace platform::desktop {

font_icon_presenter::font_icon_presenter(com_ptr<xaml::FontIcon> const& icon)
    : presenter{icon, gtk_label_new(nullptr)}, icon_{icon} {
    show();
    watch();
}

void font_icon_presenter::changed(std::u16string_view property) {
    if (property == u"Glyph" || property == u"FontFamily") show();
}

void font_icon_presenter::show() {
    gtk_label_set_text(GTK_LABEL(widget()), utf8(icon_->Glyph()).c_str());
    // A new list replaces the former one whole, so a FontFamily that became empty leaves no old
    // family behind.
    PangoAttrList* attributes = pango_attr_list_new();
    if (!icon_->FontFamily().empty())
        pango_attr_list_insert(attributes, pango_attr_family_new(utf8(icon_->FontFamily()).c_str()));
    gtk_label_set_attributes(GTK_LABEL(widget()), attributes);
    // The label keeps its own reference.
    pango_attr_list_unref(attributes);
}

}  // namespace platform::desktop
