/*
 * Holds the table of element types that markup may name, and the parsers that turn attribute text
 * into values. Each markup_type points to its base, and the find functions climb that chain, so a
 * member described once on FrameworkElement serves the types derived from it. The built-in types
 * are described when the registry is first used; add_markup_type appends others under the same
 * mutex. Entries are never removed and sit in their own heap blocks, so the pointers that
 * find_markup_type gives out stay valid without the lock.
 */
#include "platform/xaml/markup_types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/xaml/frame.h"
#include "platform/xaml/markup_setters.h"

namespace platform::xaml {

// Begins at the type itself, so a derived type's entry hides one of the same name on a base.
// "Margin" on a StackPanel is found on the third step: StackPanel, Panel, FrameworkElement. Null
// when no type in the chain has it.
markup_type::text_setter const* markup_type::find_attribute(std::string_view attribute) const {
    for (auto const* type = this; type; type = type->base)
        if (auto found = type->attributes.find(attribute); found != type->attributes.end()) return &found->second;
    return nullptr;
}

markup_type::object_setter const* markup_type::find_property_element(std::string_view property) const {
    for (auto const* type = this; type; type = type->base)
        if (auto found = type->property_elements.find(property); found != type->property_elements.end())
            return &found->second;
    return nullptr;
}

// The content setter comes from the nearest type that has one: Page takes UserControl's, Frame
// takes ContentControl's. Null means that the element takes no child elements, as with TextBlock.
markup_type::object_setter const* markup_type::find_content() const {
    for (auto const* type = this; type; type = type->base)
        if (type->content) return &type->content;
    return nullptr;
}

// Reads the flag from the same type whose setter find_content returns. StackPanel sets neither and
// gets Panel's true; a flag on a type without its own content setter is not looked at.
bool markup_type::holds_many() const {
    for (auto const* type = this; type; type = type->base)
        if (type->content) return type->many_children;
    return false;
}

// A type counts as derived from itself.
bool markup_type::derives_from(std::u16string_view type_name) const {
    for (auto const* type = this; type; type = type->base)
        if (type->name == type_name) return true;
    return false;
}

namespace {

// Does not return, which is why the parsers below can end with it instead of a return value.
[[noreturn]] void invalid_value(std::string_view text, std::string_view expected) {
    throw hresult_invalid_argument{
        hstring::from_utf8("\"" + std::string{text} + "\" is not " + std::string{expected} + ".")};
}

std::vector<double> parse_numbers(std::string_view text) {
    std::vector<double> numbers;
    std::string item;
    // An empty item is skipped, so separators in a row count as one: "10, 5" gives {10, 5}, and a
    // text of separators alone gives no numbers.
    auto flush = [&] {
        if (!item.empty()) numbers.push_back(parse_double(item));
        item.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ' ') {
            flush();
        } else {
            item.push_back(c);
        }
    }
    // The last number has no separator after it and is still waiting in item.
    flush();
    return numbers;
}

// "10" gives {10, 10, 10, 10} and "10,5" gives {10, 5, 10, 5}; four numbers are taken in the order
// written. None, three or more than four are refused.
Thickness parse_thickness(std::string_view text) {
    auto n = parse_numbers(text);
    if (n.size() == 1) return {n[0], n[0], n[0], n[0]};
    if (n.size() == 2) return {n[0], n[1], n[0], n[1]};
    if (n.size() == 4) return {n[0], n[1], n[2], n[3]};
    invalid_value(text, "a thickness (one, two or four numbers)");
}

template <typename Enum>
Enum parse_enum(std::string_view text, std::initializer_list<std::pair<std::string_view, Enum>> names,
                std::string_view what) {
    // The match is exact, including case: "left" is no HorizontalAlignment, whereas parse_bool
    // accepts any case.
    for (auto const& [name, value] : names)
        if (name == text) return value;
    invalid_value(text, what);
}

struct type_table {
    // Held through pointers because base and the results of find refer to single types; the vector
    // may move its elements when it grows, the types themselves stay where they are.
    std::vector<std::unique_ptr<markup_type>> types;

    // The base must already be in this table, or be null for a type at the top. Names are not
    // checked for duplicates: find returns the first, so a later type with a known name is not
    // reached by name.
    markup_type* add(std::u16string_view name, guid iid, markup_type const* base) {
        types.push_back(std::make_unique<markup_type>());
        auto* type = types.back().get();
        type->name = name;
        type->iid = iid;
        type->base = base;
        return type;
    }

    // A base has to be added before the types derived from it, as they store its pointer. A type
    // left without create can be a base or, like Page, the root of a document, but not a nested
    // element.
    type_table() {
        auto* dependency_object = add(u"DependencyObject", DependencyObject::iid, nullptr);
        auto* ui_element = add(u"UIElement", UIElement::iid, dependency_object);
        ui_element->attributes["Visibility"] = text<UIElement>([](UIElement& e, std::string_view v) {
            e.IsVisible(parse_enum<bool>(v, {{"Visible", true}, {"Collapsed", false}}, "Visible or Collapsed"));
        });
        auto* framework_element = add(u"FrameworkElement", FrameworkElement::iid, ui_element);
        framework_element->attributes["Margin"] =
            text<FrameworkElement>([](FrameworkElement& e, std::string_view v) { e.Margin(parse_thickness(v)); });
        framework_element->attributes["Width"] = double_property<FrameworkElement>(&FrameworkElement::Width);
        framework_element->attributes["Height"] = double_property<FrameworkElement>(&FrameworkElement::Height);
        framework_element->attributes["HorizontalAlignment"] =
            text<FrameworkElement>([](FrameworkElement& e, std::string_view v) {
                e.HorizontalAlignment(parse_enum<HorizontalAlignment>(v,
                                                 {{"Left", HorizontalAlignment::Left},
                                                  {"Center", HorizontalAlignment::Center},
                                                  {"Right", HorizontalAlignment::Right},
                                                  {"Stretch", HorizontalAlignment::Stretch}},
                                                 "a horizontal alignment"));
            });
        framework_element->attributes["VerticalAlignment"] =
            text<FrameworkElement>([](FrameworkElement& e, std::string_view v) {
                e.VerticalAlignment(parse_enum<VerticalAlignment>(v,
                                               {{"Top", VerticalAlignment::Top},
                                                {"Center", VerticalAlignment::Center},
                                                {"Bottom", VerticalAlignment::Bottom},
                                                {"Stretch", VerticalAlignment::Stretch}},
                                               "a vertical alignment"));
            });

        auto* control = add(u"Control", Control::iid, framework_element);
        control->attributes["IsEnabled"] = bool_property<Control>(&Control::IsEnabled);

        auto* content_control = add(u"ContentControl", ContentControl::iid, control);
        content_control->create = creator<ContentControl>();
        // Content of a ContentControl may be any object, while UserControl below requires a
        // UIElement; another kind of child fails the cast in the setter.
        content_control->content = object_property<ContentControl, IInspectable>(&ContentControl::Content);

        auto* user_control = add(u"UserControl", UserControl::iid, control);
        user_control->create = creator<UserControl>();
        user_control->content = object_property<UserControl, UIElement>(&UserControl::Content);
        add(u"Page", Page::iid, user_control);
        add(u"Frame", Frame::iid, content_control)->create = creator<Frame>();

        auto* button_base = add(u"ButtonBase", ButtonBase::iid, content_control);
        auto* app_bar_button = add(u"AppBarButton", AppBarButton::iid, button_base);
        app_bar_button->create = creator<AppBarButton>();
        app_bar_button->attributes["Label"] = string_property<AppBarButton>(&AppBarButton::Label);
        app_bar_button->property_elements["Icon"] = object_property<AppBarButton, IconElement>(&AppBarButton::Icon);

        auto* icon_element = add(u"IconElement", IconElement::iid, framework_element);
        auto* font_icon = add(u"FontIcon", FontIcon::iid, icon_element);
        font_icon->create = creator<FontIcon>();
        font_icon->attributes["Glyph"] = string_property<FontIcon>(&FontIcon::Glyph);
        font_icon->attributes["FontFamily"] = string_property<FontIcon>(&FontIcon::FontFamily);

        auto* text_block = add(u"TextBlock", TextBlock::iid, framework_element);
        text_block->create = creator<TextBlock>();
        text_block->attributes["Text"] = string_property<TextBlock>(&TextBlock::Text);
        text_block->attributes["FontSize"] = double_property<TextBlock>(&TextBlock::FontSize);

        auto* text_box = add(u"TextBox", TextBox::iid, control);
        text_box->create = creator<TextBox>();
        text_box->attributes["Text"] = string_property<TextBox>(&TextBox::Text);
        text_box->attributes["PlaceholderText"] = string_property<TextBox>(&TextBox::PlaceholderText);

        auto* toggle_switch = add(u"ToggleSwitch", ToggleSwitch::iid, control);
        toggle_switch->create = creator<ToggleSwitch>();
        toggle_switch->attributes["IsOn"] = bool_property<ToggleSwitch>(&ToggleSwitch::IsOn);
        // Header takes an object, not a string, so the attribute's text is boxed first.
        toggle_switch->attributes["Header"] = text<ToggleSwitch>([](ToggleSwitch& e, std::string_view v) {
            e.Header(box_value(hstring::from_utf8(v)));
        });

        auto* split_view = add(u"SplitView", SplitView::iid, control);
        split_view->create = creator<SplitView>();
        split_view->attributes["IsPaneOpen"] = bool_property<SplitView>(&SplitView::IsPaneOpen);
        split_view->attributes["OpenPaneLength"] = double_property<SplitView>(&SplitView::OpenPaneLength);
        split_view->attributes["DisplayMode"] = text<SplitView>([](SplitView& e, std::string_view v) {
            e.DisplayMode(parse_enum<SplitViewDisplayMode>(v,
                                     {{"Overlay", SplitViewDisplayMode::Overlay},
                                      {"Inline", SplitViewDisplayMode::Inline},
                                      {"CompactOverlay", SplitViewDisplayMode::CompactOverlay},
                                      {"CompactInline", SplitViewDisplayMode::CompactInline}},
                                     "a split view display mode"));
        });
        split_view->property_elements["Pane"] = object_property<SplitView, UIElement>(&SplitView::Pane);
        split_view->property_elements["Content"] = object_property<SplitView, UIElement>(&SplitView::Content);
        // The same member as the property element above, so a child written directly in a
        // SplitView and one inside <SplitView.Content> end in the same place.
        split_view->content = object_property<SplitView, UIElement>(&SplitView::Content);

        auto* panel = add(u"Panel", Panel::iid, framework_element);
        // Appends instead of replacing, which is what allows many_children. Grid and StackPanel
        // inherit both.
        panel->content = [](IInspectable* element, com_ptr<IInspectable> const& child) {
            as_class<Panel>(element)->append_child(cast<UIElement>(child));
        };
        panel->many_children = true;
        auto* stack_panel = add(u"StackPanel", StackPanel::iid, panel);
        stack_panel->create = creator<StackPanel>();
        stack_panel->attributes["Spacing"] = double_property<StackPanel>(&StackPanel::Spacing);
        stack_panel->attributes["Orientation"] = text<StackPanel>([](StackPanel& e, std::string_view v) {
            e.Orientation(parse_enum<Orientation>(v, {{"Vertical", Orientation::Vertical}, {"Horizontal", Orientation::Horizontal}},
                                     "Vertical or Horizontal"));
        });
        add(u"Grid", Grid::iid, panel)->create = creator<Grid>();
    }

    markup_type const* find(std::u16string_view name) const {
        for (auto const& type : types)
            if (type->name == name) return type.get();
        return nullptr;
    }
};

// The table: this area's classes from the start, and what other areas of the platform add to it.
struct registry {
    std::mutex mutex;
    type_table table;

    static registry& get() {
        // Built on the first call, and by one thread only even if several arrive together.
        // add_markup_type can therefore also be called while other files initialise their static
        // objects.
        static registry instance;
        return instance;
    }
};

}  // namespace

// The base is looked up before the new type is added and must have been registered earlier; an
// unknown name leaves the type without a base and so without inherited members. describe runs with
// the lock held, so it must not call add_markup_type or find_markup_type, which would lock the
// same mutex again.
void add_markup_type(std::u16string_view name, guid iid, std::u16string_view base,
                     std::function<void(markup_type&)> const& describe) {
    auto& known = registry::get();
    std::lock_guard lock{known.mutex};
    describe(*known.table.add(name, iid, known.table.find(base)));
}

// The lock covers the search alone. Callers read the type afterwards without it, so a type must
// not be changed once its describe has returned.
markup_type const* find_markup_type(std::u16string_view name) {
    auto& known = registry::get();
    std::lock_guard lock{known.mutex};
    return known.table.find(name);
}

bool parse_bool(std::string_view text) {
    auto equals = [&](std::string_view word) {
        // Only the text is lowered, so the words compared with must be lower case. The form with
        // both ends refuses texts of another length, such as "tru". The cast is needed because
        // tolower is undefined for negative char values.
        return std::equal(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (equals("true")) return true;
    if (equals("false")) return false;
    invalid_value(text, "True or False");
}

double parse_double(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars ignores the locale, so the decimal sign is a point everywhere. "12px" stops at
    // the "p" and is refused by the end check, and so is "Auto", which has no digits. "inf" and
    // "nan" do parse and need the isfinite test to be kept out.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        invalid_value(text, "a number");
    return value;
}

}  // namespace platform::xaml
