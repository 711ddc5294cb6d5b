/*
 * Carries the properties shared by XAML elements over to a GTK widget and turns content values
 * into presenters. watch() applies those properties once, then sends each later change through
 * apply_common() and on to the derived class's changed(). Content that is not an element is
 * wrapped in a text block, so it takes the same path through present() as an element does.
 */
#include "platform/desktop/presenters/presenter.h"

#include <cmath>

namespace platform::desktop {

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int pixels(double value) { return static_cast<int>(std::lround(value)); }

GtkAlign align(xaml::HorizontalAlignment value) {
    switch (value) {
        case xaml::HorizontalAlignment::Left: return GTK_ALIGN_START;
        case xaml::HorizontalAlignment::Center: return GTK_ALIGN_CENTER;
        case xaml::HorizontalAlignment::Right: return GTK_ALIGN_END;
        case xaml::HorizontalAlignment::Stretch: break;
    }
    return GTK_ALIGN_FILL;
}

GtkAlign align(xaml::VerticalAlignment value) {
    switch (value) {
        case xaml::VerticalAlignment::Top: return GTK_ALIGN_START;
        case xaml::VerticalAlignment::Center: return GTK_ALIGN_CENTER;
        case xaml::VerticalAlignment::Bottom: return GTK_ALIGN_END;
        case xaml::VerticalAlignment::Stretch: break;
    }
    return GTK_ALIGN_FILL;
}

}  // namespace

presenter::presenter(com_ptr<xaml::FrameworkElement> element, GtkWidget* widget)
    : element_{std::move(element)}, widget_{gobject_ptr<GtkWidget>::retain(widget)} {}

void presenter::watch() {
    // The empty name stands for every common property. changed() is not called here, so a derived
    // constructor has to show its own properties itself.
    apply_common({});
    // The observer holds only a weak token: once the presenter is destroyed, lock() yields null
    // and the call ends before touching it.
    element_->observe_properties([alive = std::weak_ptr<presenter*>{alive_}](std::u16string_view property) {
        auto self = alive.lock();
        if (!self) return;
        (*self)->apply_common(property);
        (*self)->changed(property);
    });
}

void presenter::apply_common(std::u16string_view property) {
    auto& e = *element_;
    GtkWidget* w = widget();
    bool all = property.empty();
    if (all || property == u"Margin") {
        auto const& m = e.Margin();
        gtk_widget_set_margin_start(w, pixels(m.left));
        gtk_widget_set_margin_top(w, pixels(m.top));
        gtk_widget_set_margin_end(w, pixels(m.right));
        gtk_widget_set_margin_bottom(w, pixels(m.bottom));
    }
    // Both sizes go in one GTK call, so a change to either sends both again. NaN fails the test
    // against 0 as well and becomes -1, no request.
    if (all || property == u"Width" || property == u"Height") {
        // A width of 0 leaves the size to the layout.
        gtk_widget_set_size_request(w, e.Width() > 0 ? pixels(e.Width()) : -1,
                                    e.Height() > 0 ? pixels(e.Height()) : -1);
    }
    if (all || property == u"HorizontalAlignment") gtk_widget_set_halign(w, align(e.HorizontalAlignment()));
    if (all || property == u"VerticalAlignment") gtk_widget_set_valign(w, align(e.VerticalAlignment()));
    if (all || property == u"Visibility") gtk_widget_set_visible(w, e.IsVisible());
    if (all || property == u"IsEnabled") {
        if (auto control = element_.try_as<xaml::Control>()) gtk_widget_set_sensitive(w, control->IsEnabled());
    }
}

hstring text_of(com_ptr<IInspectable> const& value) {
    if (auto text = value.try_as<IReference<hstring>>()) {
        hstring result;
        if (succeeded(text->Value(&result))) return result;
    }
    return {};
}

std::unique_ptr<presenter> present_content(com_ptr<IInspectable> const& content) {
    if (!content) return nullptr;
    if (auto element = content.try_as<xaml::UIElement>()) return present(element);
    // A value shows as its text, the way a content control shows a string.
    auto block = make<xaml::TextBlock>();
    block->Text(text_of(content));
    return present(block);
}

void child_slot::show(std::unique_ptr<presenter> child) {
    // The old widget leaves the box first, while its presenter still holds it; the assignment
    // below then destroys that presenter. A null child leaves the slot empty.
    if (child_) gtk_box_remove(box_, child_->widget());
    child_ = std::move(child);
    if (!child_) return;
    if (sizing_ == sizing::fill) {
        gtk_widget_set_hexpand(child_->widget(), TRUE);
        gtk_widget_set_vexpand(child_->widget(), TRUE);
    }
    gtk_box_append(box_, child_->widget());
}

}  // namespace platform::desktop
