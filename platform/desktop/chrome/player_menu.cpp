/*
 * Builds a new menu model from player_keys() on each call, so its accelerators follow GTK's
 * default text direction at that moment. Items name "win." actions only; the window has to provide
 * those actions for them to work.
 */
#include "platform/desktop/chrome/player_menu.h"

#include <string>

#include "platform/desktop/chrome/player_keys.h"
#include "platform/desktop/play_queue.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

gobject_ptr<GMenu> player_menu() {
    auto menu = gobject_ptr<GMenu>::adopt(g_menu_new());
    std::string section_name;
    gobject_ptr<GMenu> section;
    for (auto const& key : player_keys()) {
        if (!key.in_menu) continue;
        // A section starts wherever the text differs from the entry before, so the list's order
        // decides the grouping: the "Window" entries on either side of "Opening" make two
        // sections.
        if (!section.get() || section_name != key.section) {
            section_name = key.section;
            section = gobject_ptr<GMenu>::adopt(g_menu_new());
            // The section is appended while still empty; the menu links to it, so items added
            // later appear.
            g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        }
        std::string action = std::string{"win."} + key.action;
        std::string accelerators = key.accelerators;
        // Without a space, find gives npos and substr keeps the whole string: "space k" gives
        // "space", and "" stays empty.
        std::string first = accelerators.substr(0, accelerators.find(' '));
        auto item = gobject_ptr<GMenuItem>::adopt(g_menu_item_new(foundation::translated(key.title), action.c_str()));
        g_menu_item_set_attribute(item.get(), "accel", "s", first.c_str());
        g_menu_append_item(section.get(), item.get());
    }
    // The repeat modes, one of them marked: "win.repeat" holds the mode's name.
    auto repeat = gobject_ptr<GMenu>::adopt(g_menu_new());
    for (auto mode : {repeat_mode::off, repeat_mode::this_entry, repeat_mode::all}) {
        auto item = gobject_ptr<GMenuItem>::adopt(g_menu_item_new(foundation::translated(repeat_mode_text(mode)), nullptr));
        // The item shows as marked when the action's state equals its target string.
        g_menu_item_set_action_and_target_value(item.get(), "win.repeat", g_variant_new_string(repeat_mode_name(mode)));
        g_menu_append_item(repeat.get(), item.get());
    }
    g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(repeat.get()));
    return menu;
}

}  // namespace platform::desktop
