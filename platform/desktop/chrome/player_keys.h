#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <span>

// Every key the player has, in one list: the window's key dispatch, its shortcuts window and its
// right-click menu all read it, so what they say and what the keys do cannot drift apart.
namespace platform::desktop {

enum class player_command {
    play_pause, seek_back, seek_forward, next_frame, previous_frame, next_chapter, previous_chapter, volume_up,
    volume_down, mute,
    next_audio, next_subtitles, previous_subtitles, toggle_subtitles, load_subtitles, slower, faster, deinterlace,
    even_loudness, fill_window, next_aspect,
    sound_later, sound_earlier, subtitles_earlier, subtitles_later, reset_sync,
    next_entry, previous_entry, repeat_this,
    screenshot, screenshot_without_subtitles,
    full_screen, leave,
    open_file, open_address, paste_address,
    shortcuts, close_window, quit,
};

struct player_key {
    player_command command;
    char const* action;        // the window's action, "win.<action>", which the menu activates
    char const* title;         // as the shortcuts window and the menu say it
    char const* section;       // the group it is listed under
    char const* accelerators;  // GTK accelerators, space between: the first one is the menu's; empty for none
    bool in_menu;
};

// The list for GTK's default direction, which the window has: in a right-to-left language Left and
// Right trade places, as the bar they seek along is mirrored.
std::span<player_key const> player_keys() noexcept;

// The command of a key press, if it is one of the player's, by that same list. Keypad keys count as
// their main ones; Shift counts only for letters (? is Shift+/ on most layouts, and still ?), and a
// capital without a command of its own is its small letter's.
std::optional<player_command> player_command_for(guint keyval, GdkModifierType state) noexcept;

}  // namespace platform::desktop
