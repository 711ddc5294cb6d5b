/*
 * Supplies the key codes, argument objects and handler interfaces used by element events. The code
 * that raises an event makes one argument object, passes it with the sender to the handlers, and
 * can read back what they left in it, which is how Handled travels. The key and exception
 * arguments extend RoutedEventArgs and so carry the original source as well. Constructors are
 * protected, so argument objects come from make, as in raise_key_up.
 */
#pragma once

#include "platform/foundation/foundation.h"

namespace platform::xaml {

using namespace platform::foundation;

// The values are the Windows virtual-key codes, so a digit or letter has the number of its ASCII
// capital: Number0 is 48 and A is 65. The keypad digits are separate keys: NumberPad5 is 101 while
// Number5 is 53, so code that accepts a digit from either place must test both ranges.
enum class VirtualKey : std::int32_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Number0 = 48,
    Number1 = 49,
    Number2 = 50,
    Number3 = 51,
    Number4 = 52,
    Number5 = 53,
    Number6 = 54,
    Number7 = 55,
    Number8 = 56,
    Number9 = 57,
    A = 65,
    B = 66,
    C = 67,
    D = 68,
    E = 69,
    F = 70,
    G = 71,
    H = 72,
    I = 73,
    J = 74,
    K = 75,
    L = 76,
    M = 77,
    N = 78,
    O = 79,
    P = 80,
    Q = 81,
    R = 82,
    S = 83,
    T = 84,
    U = 85,
    V = 86,
    W = 87,
    X = 88,
    Y = 89,
    Z = 90,
    NumberPad0 = 96,
    NumberPad1 = 97,
    NumberPad2 = 98,
    NumberPad3 = 99,
    NumberPad4 = 100,
    NumberPad5 = 101,
    NumberPad6 = 102,
    NumberPad7 = 103,
    NumberPad8 = 104,
    NumberPad9 = 105,
    F1 = 112,
    F2 = 113,
    F3 = 114,
    F4 = 115,
    F5 = 116,
    F6 = 117,
    F7 = 118,
    F8 = 119,
    F9 = 120,
    F10 = 121,
    F11 = 122,
    F12 = 123,
};

class RoutedEventArgs : public runtime_class<RoutedEventArgs> {
public:
    static constexpr guid iid = parse_guid("F0C5D1E5-B9A3-43BA-9962-8B05308C5370");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.RoutedEventArgs";

    com_ptr<IInspectable> const& OriginalSource() const noexcept { return originalSource_; }

protected:
    // The source may be left out, so code that reads OriginalSource must be ready for null.
    explicit RoutedEventArgs(com_ptr<IInspectable> originalSource = nullptr)
        : originalSource_{std::move(originalSource)} {}

private:
    com_ptr<IInspectable> originalSource_;
};

class KeyRoutedEventArgs : public runtime_class<KeyRoutedEventArgs, RoutedEventArgs> {
public:
    static constexpr guid iid = parse_guid("58148692-1306-4D82-9A99-F88A13D724E9");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Input.KeyRoutedEventArgs";

    VirtualKey Key() const noexcept { return key_; }
    bool Handled() const noexcept { return handled_; }
    // The flag starts false and can be set either way; with several handlers on one argument
    // object, the last write is what the raiser reads.
    void Handled(bool value) noexcept { handled_ = value; }

protected:
    KeyRoutedEventArgs(com_ptr<IInspectable> originalSource, VirtualKey key)
        : runtime_class(std::move(originalSource)), key_{key} {}

private:
    VirtualKey key_;
    bool handled_ = false;
};

class ExceptionRoutedEventArgs : public runtime_class<ExceptionRoutedEventArgs, RoutedEventArgs> {
public:
    static constexpr guid iid = parse_guid("0FCFD2F1-AA13-41B9-890C-39DB066D4B80");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.ExceptionRoutedEventArgs";

    hstring const& ErrorMessage() const noexcept { return errorMessage_; }

protected:
    ExceptionRoutedEventArgs(com_ptr<IInspectable> originalSource, hstring errorMessage)
        : runtime_class(std::move(originalSource)), errorMessage_{std::move(errorMessage)} {}

private:
    hstring errorMessage_;
};

// A handler receives the sender first and the arguments second, both as raw pointers that pass no
// ownership. One that needs either after it returns must take its own reference.
struct RoutedEventHandler : delegate_interface<IInspectable*, RoutedEventArgs*> {
    static constexpr guid iid = parse_guid("A0A825AC-D552-4065-AC14-744A6A2A9D6C");
};
struct KeyEventHandler : delegate_interface<IInspectable*, KeyRoutedEventArgs*> {
    static constexpr guid iid = parse_guid("E200C1DB-3E47-4386-8BB1-721786AFF506");
};
struct ExceptionRoutedEventHandler : delegate_interface<IInspectable*, ExceptionRoutedEventArgs*> {
    static constexpr guid iid = parse_guid("73F3AAB2-6AFA-4C25-8D44-588FF7B2DC7D");
};

}  // namespace platform::xaml
