#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/foundation/foundation.h"

namespace platform::xaml {

using namespace platform::foundation;

// How the markup loader knows an element class of the platform's own XAML namespace: how to create
// it, which attributes it takes, and where its child elements go. Members are inherited along `base`.
struct markup_type {
    using text_setter = std::function<void(IInspectable* element, std::string_view text)>;
    using object_setter = std::function<void(IInspectable* element, com_ptr<IInspectable> const& value)>;

    std::u16string_view name;                    // "TextBox"
    guid iid;                                    // the class's identity, to check the root element
    markup_type const* base = nullptr;
    std::function<com_ptr<IInspectable>()> create;  // null for classes the markup cannot create
    std::map<std::string, text_setter, std::less<>> attributes;
    std::map<std::string, object_setter, std::less<>> property_elements;  // <Type.Property> children
    object_setter content;                       // plain child elements; null: none allowed
    bool many_children = false;                  // the content takes any number of children (panels)

    text_setter const* find_attribute(std::string_view attribute) const;
    object_setter const* find_property_element(std::string_view property) const;
    object_setter const* find_content() const;
    bool holds_many() const;
    bool derives_from(std::u16string_view type_name) const;
};

// The element classes of the platform's XAML namespace, by name; null for a name it lacks.
markup_type const* find_markup_type(std::u16string_view name);

// An element class of another area of the platform joins the namespace when that area's start-up
// adds it: `describe` fills in its members. `base` names a class already in the namespace.
void add_markup_type(std::u16string_view name, guid iid, std::u16string_view base,
                     std::function<void(markup_type&)> const& describe);

// Value conversions for attribute text; each raises E_INVALIDARG with a message naming the text.
bool parse_bool(std::string_view text);
double parse_double(std::string_view text);

}  // namespace platform::xaml
