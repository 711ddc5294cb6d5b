#pragma once

#include <functional>
#include <string_view>

#include "platform/xaml/markup_types.h"

// How element classes describe their members to the markup loader: setters from attribute text and
// from child elements, for the class's own member functions.
namespace platform::xaml {

template <typename T>
T* as_class(IInspectable* element) {
    return cast<T>(element).get();  // the loader only applies members of the element's own classes
}

template <typename T, typename Setter>
markup_type::text_setter text(Setter setter) {
    return [setter](IInspectable* element, std::string_view value) { setter(*as_class<T>(element), value); };
}

template <typename T>
markup_type::text_setter string_property(void (T::*member)(hstring)) {
    return text<T>([member](T& element, std::string_view value) { (element.*member)(hstring::from_utf8(value)); });
}

template <typename T>
markup_type::text_setter bool_property(void (T::*member)(bool)) {
    return text<T>([member](T& element, std::string_view value) { (element.*member)(parse_bool(value)); });
}

template <typename T>
markup_type::text_setter double_property(void (T::*member)(double)) {
    return text<T>([member](T& element, std::string_view value) { (element.*member)(parse_double(value)); });
}

template <typename T, typename Value>
markup_type::object_setter object_property(void (T::*member)(com_ptr<Value> const&)) {
    return [member](IInspectable* element, com_ptr<IInspectable> const& value) {
        (as_class<T>(element)->*member)(cast<Value>(value));
    };
}

template <typename T>
std::function<com_ptr<IInspectable>()> creator() {
    return [] { return com_ptr<IInspectable>{make<T>()}; };
}

}  // namespace platform::xaml
