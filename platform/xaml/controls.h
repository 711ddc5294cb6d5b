/*
 * Keeps the state of the controls as properties on a chain of runtime classes over
 * FrameworkElement. Each setter passes its field, the new value and the property's name to the
 * inherited set, while a panel's child list grows through append_child, which calls
 * property_changed itself. Content, panes and children are held by com_ptr, so a parent keeps what
 * it holds alive, and for_each_element follows these pointers to walk the tree. The constructors
 * are protected; objects are created through make and not directly.
 */
#pragma once

#include "platform/xaml/ui_element.h"

namespace platform::xaml {

// Adds the enabled flag that ButtonBase::raise_click reads. Text blocks, icons and panels derive
// from FrameworkElement directly and so do not get this flag.
class Control : public runtime_class<Control, FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("CF61BB01-0AC0-4ABA-B3A8-D910838CED99");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Control";

    bool IsEnabled() const noexcept { return enabled_; }
    void IsEnabled(bool value) { set(enabled_, value, u"IsEnabled"); }

protected:
    Control() = default;

private:
    bool enabled_ = true;
};

// Content may be any inspectable object, not just an element. for_each_element goes into it only
// if it casts to UIElement; other content is held here but never visited.
class ContentControl : public runtime_class<ContentControl, Control> {
public:
    static constexpr guid iid = parse_guid("94ED53FA-539B-45D2-AFA5-1BFB44877528");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.ContentControl";

    com_ptr<IInspectable> const& Content() const noexcept { return content_; }
    void Content(com_ptr<IInspectable> const& value) { set(content_, value, u"Content"); }

protected:
    ContentControl() = default;

private:
    com_ptr<IInspectable> content_;
};

// Not a ContentControl, although it also has a Content: here the type is narrowed to UIElement.
// Code that looks for content, such as for_each_element, has to test for both classes.
class UserControl : public runtime_class<UserControl, Control> {
public:
    static constexpr guid iid = parse_guid("FD78E7DB-D225-4A1A-9332-2FA1314F710D");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.UserControl";

    com_ptr<UIElement> const& Content() const noexcept { return content_; }
    void Content(com_ptr<UIElement> const& value) { set(content_, value, u"Content"); }

protected:
    UserControl() = default;

private:
    com_ptr<UIElement> content_;
};

// As a ContentControl, a button can hold further elements, and a tree walk visits the button first
// and then goes on into its content.
class ButtonBase : public runtime_class<ButtonBase, ContentControl> {
public:
    static constexpr guid iid = parse_guid("FFFDE796-1B07-4226-9FB8-C3F40ABE8F07");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Primitives.ButtonBase";

    // The token answered here is what the other overload needs to remove the handler, so a caller
    // that wants to unsubscribe has to keep it.
    event_token Click(com_ptr<RoutedEventHandler> const& handler) { return click_.add(handler); }
    void Click(event_token token) noexcept { click_.remove(token); }

    // The user pressed the button: raises Click (nothing while the button is disabled).
    void raise_click();
    std::size_t click_handler_count() const noexcept { return click_.size(); }

protected:
    ButtonBase() = default;

private:
    event<RoutedEventHandler> click_;
};

// Adds no state; it is the common type that lets AppBarButton::Icon hold different kinds of icon.
class IconElement : public runtime_class<IconElement, FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("4273DF8C-D8BE-4899-BDFA-A3FA2245E9AD");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.IconElement";

protected:
    IconElement() = default;
};

// An icon drawn from text: the glyph is a string looked up in the named font family. Both are
// empty until set.
class FontIcon : public runtime_class<FontIcon, IconElement> {
public:
    static constexpr guid iid = parse_guid("D4D61391-39AC-4950-9166-3606C264418B");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.FontIcon";

    hstring const& Glyph() const noexcept { return glyph_; }
    void Glyph(hstring value) { set(glyph_, value, u"Glyph"); }
    hstring const& FontFamily() const noexcept { return fontFamily_; }
    void FontFamily(hstring value) { set(fontFamily_, value, u"FontFamily"); }

protected:
    FontIcon() = default;

private:
    hstring glyph_;
    hstring fontFamily_;
};

// Label and icon are kept beside the inherited Content. for_each_element takes the ContentControl
// branch for this class and follows Content alone, so an icon set here is not found by
// first_element.
class AppBarButton : public runtime_class<AppBarButton, ButtonBase> {
public:
    static constexpr guid iid = parse_guid("4459A451-69E8-440C-9896-4BB4F5F642D1");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.AppBarButton";

    hstring const& Label() const noexcept { return label_; }
    void Label(hstring value) { set(label_, value, u"Label"); }
    com_ptr<IconElement> const& Icon() const noexcept { return icon_; }
    void Icon(com_ptr<IconElement> const& value) { set(icon_, value, u"Icon"); }

protected:
    AppBarButton() = default;

private:
    hstring label_;
    com_ptr<IconElement> icon_;
};

class TextBlock : public runtime_class<TextBlock, FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("AE2D9271-3B4A-45FC-8468-F7949548F4D5");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.TextBlock";

    hstring const& Text() const noexcept { return text_; }
    void Text(hstring value) { set(text_, value, u"Text"); }
    double FontSize() const noexcept { return fontSize_; }
    void FontSize(double value) { set(fontSize_, value, u"FontSize"); }

protected:
    TextBlock() = default;

private:
    hstring text_;
    double fontSize_ = 14;
};

// The placeholder has a field of its own, so Text answers an empty string while nothing has been
// entered, whatever the placeholder says. enter_address sets Text first and raises the key event
// after it, so that a handler reading Text finds the new address.
class TextBox : public runtime_class<TextBox, Control> {
public:
    static constexpr guid iid = parse_guid("9823DDFA-1658-4934-95F5-0F446973E6DA");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.TextBox";

    hstring const& Text() const noexcept { return text_; }
    void Text(hstring value) { set(text_, value, u"Text"); }
    hstring const& PlaceholderText() const noexcept { return placeholder_; }
    void PlaceholderText(hstring value) { set(placeholder_, value, u"PlaceholderText"); }

protected:
    TextBox() = default;

private:
    hstring text_;
    hstring placeholder_;
};

// The header may be an element, yet for_each_element has no branch for this class, so the walk
// ends at the switch and does not visit the header.
class ToggleSwitch : public runtime_class<ToggleSwitch, Control> {
public:
    static constexpr guid iid = parse_guid("0C8D454E-AE3A-4947-8007-985464C28B52");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.ToggleSwitch";

    bool IsOn() const noexcept { return on_; }
    void IsOn(bool value) { set(on_, value, u"IsOn"); }
    com_ptr<IInspectable> const& Header() const noexcept { return header_; }
    void Header(com_ptr<IInspectable> const& value) { set(header_, value, u"Header"); }

protected:
    ToggleSwitch() = default;

private:
    bool on_ = false;
    com_ptr<IInspectable> header_;
};

enum class SplitViewDisplayMode : std::int32_t { Overlay = 0, Inline = 1, CompactOverlay = 2, CompactInline = 3 };

// Holds two separate subtrees. The walk visits the pane before the content and does not look at
// IsPaneOpen: with one text box in each, first_element<TextBox> finds the pane's, even while the
// pane is closed.
class SplitView : public runtime_class<SplitView, Control> {
public:
    static constexpr guid iid = parse_guid("14F3F02E-8F79-473D-A5C8-0939AA64F508");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.SplitView";

    bool IsPaneOpen() const noexcept { return paneOpen_; }
    void IsPaneOpen(bool value) { set(paneOpen_, value, u"IsPaneOpen"); }
    com_ptr<UIElement> const& Pane() const noexcept { return pane_; }
    void Pane(com_ptr<UIElement> const& value) { set(pane_, value, u"Pane"); }
    com_ptr<UIElement> const& Content() const noexcept { return content_; }
    void Content(com_ptr<UIElement> const& value) { set(content_, value, u"Content"); }
    SplitViewDisplayMode DisplayMode() const noexcept { return displayMode_; }
    void DisplayMode(SplitViewDisplayMode value) { set(displayMode_, value, u"DisplayMode"); }
    double OpenPaneLength() const noexcept { return openPaneLength_; }
    void OpenPaneLength(double value) { set(openPaneLength_, value, u"OpenPaneLength"); }

protected:
    SplitView() = default;

private:
    bool paneOpen_ = false;
    com_ptr<UIElement> pane_;
    com_ptr<UIElement> content_;
    SplitViewDisplayMode displayMode_ = SplitViewDisplayMode::Overlay;
    double openPaneLength_ = 320;
};

// Children keep the order in which they were appended, which is also the order of the walk. A
// child appended twice is listed and visited twice.
class Panel : public runtime_class<Panel, FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("04FCE9CD-1DB5-41D7-965D-CA0DB7B5FDCA");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Panel";

    // Refers to the live vector. append_child may reallocate it, so code that loops over the
    // children, as for_each_element does, must not append to the same panel meanwhile.
    std::vector<com_ptr<UIElement>> const& Children() const noexcept { return children_; }
    void append_child(com_ptr<UIElement> const& child) {
        children_.push_back(child);
        // Announced after the push, so whoever reacts by reading Children already finds the new
        // child.
        property_changed(u"Children");
    }

protected:
    Panel() = default;

private:
    std::vector<com_ptr<UIElement>> children_;
};

enum class Orientation : std::int32_t { Vertical = 0, Horizontal = 1 };

class StackPanel : public runtime_class<StackPanel, Panel> {
public:
    static constexpr guid iid = parse_guid("ED8385EA-8CC5-4E6C-B585-2E662AB0B31E");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.StackPanel";

    // The xaml:: prefix is needed because inside the class the plain name Orientation means these
    // accessors and hides the enum.
    xaml::Orientation Orientation() const noexcept { return orientation_; }
    void Orientation(xaml::Orientation value) { set(orientation_, value, u"Orientation"); }
    double Spacing() const noexcept { return spacing_; }
    void Spacing(double value) { set(spacing_, value, u"Spacing"); }

protected:
    StackPanel() = default;

private:
    xaml::Orientation orientation_ = xaml::Orientation::Vertical;
    double spacing_ = 0;
};

// Differs from Panel in identity only: no rows or columns are kept, so the children have just
// their order.
class Grid : public runtime_class<Grid, Panel> {
public:
    static constexpr guid iid = parse_guid("BC988E14-DB22-4DF8-A82E-550F8956A555");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.Grid";

protected:
    Grid() = default;
};

}  // namespace platform::xaml
