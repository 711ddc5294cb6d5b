#pragma once

#include <memory>
#include <string_view>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/gtk_ptr.h"
#include "platform/xaml/controls.h"

namespace platform::desktop {

// Shows one element of the tree as a widget and keeps the two in step: the element's property
// changes reach the widget through observe_properties, and what the user does to the widget reaches
// the element through its setters and raise_* members. A presenter holds its element and its widget;
// a container presenter holds its children's presenters. Everything runs on the UI thread.
class presenter {
public:
    presenter(presenter const&) = delete;
    presenter& operator=(presenter const&) = delete;
    virtual ~presenter() = default;

    GtkWidget* widget() const noexcept { return widget_.get(); }
    xaml::FrameworkElement& element() const noexcept { return *element_; }

protected:
    presenter(com_ptr<xaml::FrameworkElement> element, GtkWidget* widget);

    // Starts listening to the element and applies what every element has (margin, size, alignment,
    // visibility, and for controls IsEnabled). Derived constructors call it last.
    void watch();
    // A property other than the common ones changed.
    virtual void changed(std::u16string_view property) = 0;

private:
    void apply_common(std::u16string_view property);

    com_ptr<xaml::FrameworkElement> element_;
    gobject_ptr<GtkWidget> widget_;
    // Observers cannot be removed from an element; they check this token, which goes with the presenter.
    std::shared_ptr<presenter*> alive_ = std::make_shared<presenter*>(this);
};

// The presenter for an element, by its most derived class; an element the desktop does not know
// shows as an empty box.
std::unique_ptr<presenter> present(com_ptr<xaml::UIElement> const& element);
// Content of a content control: an element, or a value shown as text; null for no content.
std::unique_ptr<presenter> present_content(com_ptr<IInspectable> const& content);
// The text a header or content value carries: a string as it is, anything else empty.
hstring text_of(com_ptr<IInspectable> const& value);

// The one child of a container widget (a box): showing a new child removes the old one's widget.
// A child in a filling slot takes the space the slot has, and its own alignment places it there;
// in a fitting slot (a button's icon) it takes only what it needs.
class child_slot {
public:
    enum class sizing { fill, fit };
    explicit child_slot(GtkBox* box, sizing size = sizing::fill) noexcept : box_{box}, sizing_{size} {}
    void show(std::unique_ptr<presenter> child);
    presenter* get() const noexcept { return child_.get(); }

private:
    GtkBox* box_;
    sizing sizing_;
    std::unique_ptr<presenter> child_;
};

}  // namespace platform::desktop
