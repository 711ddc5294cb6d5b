#include "platform/desktop/chrome/player_keys.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

using enum player_command;
using foundation::translatable;

constexpr player_key keys[] = {
    {play_pause, "play-pause", translatable("Play or pause"), translatable("Playback"), "space k", true},
    {seek_back, "seek-back", translatable("Back 5 seconds"), translatable("Playback"), "Left", true},
    {seek_forward, "seek-forward", translatable("Forward 5 seconds"), translatable("Playback"), "Right", true},
    // mpv's keys: a step on pauses, and both show exactly the picture next to the one shown.
    {next_frame, "next-frame", translatable("Next frame (pauses)"), translatable("Playback"), "period", true},
    {previous_frame, "previous-frame", translatable("Previous frame"), translatable("Playback"), "comma", true},
    // mpv's chapter keys; without chapters they are the focused seek bar's (a minute), or nothing.
    {next_chapter, "next-chapter", translatable("Next chapter"), translatable("Playback"), "Page_Down", true},
    {previous_chapter, "previous-chapter", translatable("Previous chapter, or the start of this one"),
     translatable("Playback"), "Page_Up", true},
    {volume_up, "volume-up", translatable("Volume up"), translatable("Playback"), "Up", true},
    {volume_down, "volume-down", translatable("Volume down"), translatable("Playback"), "Down", true},
    {mute, "mute", translatable("Mute or unmute"), translatable("Playback"), "m", true},
    {next_audio, "next-audio", translatable("Next sound track"), translatable("Tracks and speed"), "numbersign", true},
    {next_subtitles, "next-subtitles", translatable("Next subtitles (then none)"), translatable("Tracks and speed"),
     "j", true},
    {previous_subtitles, "previous-subtitles", translatable("Previous subtitles"), translatable("Tracks and speed"),
     "<Shift>j", true},
    {toggle_subtitles, "toggle-subtitles", translatable("Subtitles off or on"), translatable("Tracks and speed"),
     "v <Shift>v", true},
    // No key, as in mpv: the file chooser is reached through the menus.
    {load_subtitles, "load-subtitles", translatable("Load subtitle file…"), translatable("Tracks and speed"), "", true},
    {slower, "slower", translatable("Slower"), translatable("Tracks and speed"), "bracketleft", true},
    {faster, "faster", translatable("Faster"), translatable("Tracks and speed"), "bracketright", true},
    {deinterlace, "deinterlace", translatable("Deinterlacing off or on"), translatable("Tracks and speed"), "d", true},
    // No key for these two: both stay as chosen, and are reached through the menus.
    {even_loudness, "even-loudness", translatable("Even out loudness on or off"), translatable("Tracks and speed"),
     "", true},
    {fill_window, "fill-window", translatable("Fill the window on or off"), translatable("Tracks and speed"), "",
     true},
    // mpv's key for its aspect override.
    {next_aspect, "next-aspect", translatable("Next aspect ratio"), translatable("Tracks and speed"), "<Shift>a",
     true},
    // mpv's keys for the sound delay (Ctrl+= is the plus key unshifted) and the subtitle delay.
    {sound_later, "sound-later", translatable("Move the sound 0.1 s later"), translatable("Sync"),
     "<Control>plus <Control>equal <Control>KP_Add", true},
    {sound_earlier, "sound-earlier", translatable("Move the sound 0.1 s earlier"), translatable("Sync"),
     "<Control>minus <Control>KP_Subtract", true},
    {subtitles_earlier, "subtitles-earlier", translatable("Move the subtitles 0.1 s earlier"), translatable("Sync"),
     "z", true},
    {subtitles_later, "subtitles-later", translatable("Move the subtitles 0.1 s later"), translatable("Sync"),
     "x <Shift>z", true},
    {reset_sync, "reset-sync", translatable("Sound and subtitles in time again"), translatable("Sync"),
     "<Control>0 <Control>KP_0", true},
    // mpv's keys for its playlist and for looping the file.
    {next_entry, "next-entry", translatable("Next in the queue"), translatable("Queue"), "greater", true},
    {previous_entry, "previous-entry", translatable("Previous in the queue, or this one again"),
     translatable("Queue"), "less", true},
    {repeat_this, "repeat-this", translatable("Repeat this one, or stop repeating"), translatable("Queue"),
     "<Shift>l", true},
    // mpv's keys: s with the subtitles shown, S without.
    {screenshot, "screenshot", translatable("Save a screenshot"), translatable("Screenshots"), "s", true},
    {screenshot_without_subtitles, "screenshot-without-subtitles",
     translatable("Save a screenshot without subtitles"), translatable("Screenshots"), "<Shift>s", true},
    {full_screen, "full-screen", translatable("Full screen"), translatable("Window"), "f F11", true},
    {leave, "leave", translatable("Leave full screen, or give up an open"), translatable("Window"), "Escape", false},
    {open_file, "open-file", translatable("Open a file…"), translatable("Opening"), "<Control>o", true},
    {open_address, "open-address", translatable("Type an address…"), translatable("Opening"), "<Control>l", true},
    {paste_address, "paste-address", translatable("Open the address on the clipboard"), translatable("Opening"),
     "<Control>v", true},
    {shortcuts, "shortcuts", translatable("Keyboard shortcuts"), translatable("Window"),
     "F1 question <Control>question", true},
    {close_window, "close-window", translatable("Close the window"), translatable("Window"), "<Control>w", false},
    {quit, "quit", translatable("Quit"), translatable("Window"), "q <Control>q", true},
};

// A right-to-left window mirrors the bar: the played part grows from its right end and the media's
// end lies at its left. The arrow that points toward the played part goes back, as Left does in a
// left-to-right window, so there Right goes back and Left goes forward, the way the knob moves on
// the screen (and the way GtkRange's own arrows move a scale that is flipped for that direction).
// The volume keys, Up and Down, stay: up is up in every language.
constexpr auto mirrored_keys = [] {
    auto mirrored = std::to_array(keys);
    auto back =
        std::find_if(mirrored.begin(), mirrored.end(), [](auto const& key) { return key.command == seek_back; });
    auto forward =
        std::find_if(mirrored.begin(), mirrored.end(), [](auto const& key) { return key.command == seek_forward; });
    std::swap(back->accelerators, forward->accelerators);
    return mirrored;
}();

constexpr auto modifier_keys =
    GdkModifierType(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK);

guint main_key(guint keyval) noexcept {
    switch (keyval) {
    case GDK_KEY_KP_Space: return GDK_KEY_space;
    case GDK_KEY_KP_Left: return GDK_KEY_Left;
    case GDK_KEY_KP_Right: return GDK_KEY_Right;
    case GDK_KEY_KP_Up: return GDK_KEY_Up;
    case GDK_KEY_KP_Down: return GDK_KEY_Down;
    case GDK_KEY_KP_Page_Up: return GDK_KEY_Page_Up;
    case GDK_KEY_KP_Page_Down: return GDK_KEY_Page_Down;
    default: return gdk_keyval_to_lower(keyval);
    }
}

// The key and the modifiers that count, the same for a press and for an accelerator.
std::pair<guint, GdkModifierType> normal(guint keyval, GdkModifierType state) noexcept {
    guint key = main_key(keyval);
    auto modifiers = GdkModifierType(state & modifier_keys);
    bool letter = gdk_keyval_to_upper(key) != gdk_keyval_to_lower(key);
    if (!letter) modifiers = GdkModifierType(modifiers & ~GDK_SHIFT_MASK);
    return {key, modifiers};
}

bool listed(player_key const& entry, std::pair<guint, GdkModifierType> pressed) noexcept {
    std::string accelerators = entry.accelerators;
    std::size_t start = 0;
    while (start < accelerators.size()) {
        std::size_t end = accelerators.find(' ', start);
        if (end == std::string::npos) end = accelerators.size();
        std::string one = accelerators.substr(start, end - start);
        guint keyval = 0;
        GdkModifierType modifiers{};
        if (gtk_accelerator_parse(one.c_str(), &keyval, &modifiers) && normal(keyval, modifiers) == pressed)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::span<player_key const> player_keys() noexcept {
    if (gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL) return mirrored_keys;
    return keys;
}

std::optional<player_command> player_command_for(guint keyval, GdkModifierType state) noexcept {
    auto pressed = normal(keyval, state);
    auto const listing = player_keys();
    for (auto const& entry : listing)
        if (listed(entry, pressed)) return entry.command;
    // A capital without a command of its own is its small letter's: Shift+F is F.
    if (!(pressed.second & GDK_SHIFT_MASK)) return std::nullopt;
    pressed.second = GdkModifierType(pressed.second & ~GDK_SHIFT_MASK);
    for (auto const& entry : listing)
        if (listed(entry, pressed)) return entry.command;
    return std::nullopt;
}

}  // namespace platform::desktop
