/*
 * Translates GDK key values to virtual keys in two stages: a table for keys that have to be named
 * one by one, then arithmetic for the runs of letters, digits and function keys. It keeps no
 * state, and a key found in neither stage gives VirtualKey::None.
 */
#include "platform/desktop/chrome/key_mapping.h"

namespace platform::desktop {

using xaml::VirtualKey;

namespace {

// Works only where the virtual keys follow one another in the same order as the GDK values; the
// callers check the range first, so the distance is never negative.
VirtualKey offset(VirtualKey first, guint distance) {
    return static_cast<VirtualKey>(static_cast<std::int32_t>(first) + static_cast<std::int32_t>(distance));
}

struct named_key {
    guint keyval;
    VirtualKey key;
};

// Several GDK values may share one virtual key: the keypad's navigation keys join the main ones,
// and left and right modifiers become one. ISO_Left_Tab is what Shift+Tab commonly sends, so it
// needs its own entry to count as Tab.
constexpr named_key named_keys[] = {
    {GDK_KEY_Return, VirtualKey::Enter},
    {GDK_KEY_KP_Enter, VirtualKey::Enter},
    {GDK_KEY_ISO_Enter, VirtualKey::Enter},
    {GDK_KEY_Escape, VirtualKey::Escape},
    {GDK_KEY_Tab, VirtualKey::Tab},
    {GDK_KEY_ISO_Left_Tab, VirtualKey::Tab},
    {GDK_KEY_KP_Tab, VirtualKey::Tab},
    {GDK_KEY_BackSpace, VirtualKey::Back},
    {GDK_KEY_Delete, VirtualKey::Delete},
    {GDK_KEY_KP_Delete, VirtualKey::Delete},
    {GDK_KEY_Insert, VirtualKey::Insert},
    {GDK_KEY_KP_Insert, VirtualKey::Insert},
    {GDK_KEY_space, VirtualKey::Space},
    {GDK_KEY_KP_Space, VirtualKey::Space},
    {GDK_KEY_Left, VirtualKey::Left},
    {GDK_KEY_KP_Left, VirtualKey::Left},
    {GDK_KEY_Up, VirtualKey::Up},
    {GDK_KEY_KP_Up, VirtualKey::Up},
    {GDK_KEY_Right, VirtualKey::Right},
    {GDK_KEY_KP_Right, VirtualKey::Right},
    {GDK_KEY_Down, VirtualKey::Down},
    {GDK_KEY_KP_Down, VirtualKey::Down},
    {GDK_KEY_Home, VirtualKey::Home},
    {GDK_KEY_KP_Home, VirtualKey::Home},
    {GDK_KEY_End, VirtualKey::End},
    {GDK_KEY_KP_End, VirtualKey::End},
    {GDK_KEY_Page_Up, VirtualKey::PageUp},
    {GDK_KEY_KP_Page_Up, VirtualKey::PageUp},
    {GDK_KEY_Page_Down, VirtualKey::PageDown},
    {GDK_KEY_KP_Page_Down, VirtualKey::PageDown},
    {GDK_KEY_Shift_L, VirtualKey::Shift},
    {GDK_KEY_Shift_R, VirtualKey::Shift},
    {GDK_KEY_Control_L, VirtualKey::Control},
    {GDK_KEY_Control_R, VirtualKey::Control},
    {GDK_KEY_Alt_L, VirtualKey::Menu},
    {GDK_KEY_Alt_R, VirtualKey::Menu},
};

}  // namespace

VirtualKey virtual_key_for(guint keyval) noexcept {
    for (auto const& named : named_keys)
        if (named.keyval == keyval) return named.key;
    // Both cases of a letter reach the same key: "c" and "C" are each 2 from the start of their
    // run, giving VirtualKey::A + 2.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return offset(VirtualKey::A, keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return offset(VirtualKey::A, keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return offset(VirtualKey::Number0, keyval - GDK_KEY_0);
    // Keypad digits have GDK values of their own, so they stay distinct from the digits above the
    // letters.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return offset(VirtualKey::NumberPad0, keyval - GDK_KEY_KP_0);
    // The run ends at F12; F13 and later fall through to None.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return offset(VirtualKey::F1, keyval - GDK_KEY_F1);
    return VirtualKey::None;
}

}  // namespace platform::desktop
