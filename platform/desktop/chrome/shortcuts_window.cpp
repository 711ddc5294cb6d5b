/*
 * Builds GtkBuilder XML from the list player_keys() gives and shows the window made from it. The
 * window is made on the first call and kept as data on the player's window, under a name of its
 * own. Later calls find it there and present it again, so markup is built once for a player's
 * window.
 */
#include "platform/desktop/chrome/shortcuts_window.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/desktop/chrome/key_labels.h"
#include "platform/desktop/chrome/player_keys.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// Titles and accelerators go into XML, where a bare ampersand or the angle brackets of an
// accelerator such as <Control>q would end or break the element. GLib allocates the escaped text,
// so it is copied and then freed with g_free.
std::string escaped(char const* text) {
    char* markup = g_markup_escape_text(text, -1);
    std::string result = markup;
    g_free(markup);
    return result;
}

}  // namespace

std::string shortcuts_markup() {
    std::vector<std::string> sections;
    // Sections are kept in the order they first appear, without duplicates, so the keys of one
    // section need not stand together in the list.
    for (auto const& key : player_keys())
        if (std::find(sections.begin(), sections.end(), key.section) == sections.end()) sections.push_back(key.section);
    std::string xml = "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\"><property name=\"modal\">1</property>"
                      "<child><object class=\"GtkShortcutsSection\"><property name=\"section-name\">player</property>"
                      "<property name=\"max-height\">12</property>";
    for (auto const& section : sections) {
        xml += "<child><object class=\"GtkShortcutsGroup\"><property name=\"title\">" +
               escaped(foundation::translated(section.c_str())) + "</property>";
        for (auto const& key : player_keys()) {
            // Keys are matched by the untranslated section name; translation is for the title
            // shown.
            if (key.section != section) continue;
            xml += "<child><object class=\"GtkShortcutsShortcut\"><property name=\"title\">" +
                   escaped(foundation::translated(key.title)) + "</property><property name=\"accelerator\">" +
                   escaped(key.accelerators) + "</property></object></child>";
        }
        xml += "</object></child>";
    }
    xml += "</object></child></object></interface>";
    return xml;
}

void show_shortcuts(GtkWindow* over) {
    auto* shown = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(over), "player-shortcuts"));
    if (!shown) {
        std::string xml = shortcuts_markup();
        GtkBuilder* builder = gtk_builder_new_from_string(xml.c_str(), -1);
        shown = GTK_WINDOW(gtk_builder_get_object(builder, "shortcuts"));
        if (!shown) throw std::logic_error("the shortcuts window's markup makes no window");
        gtk_window_set_transient_for(shown, over);
        // Closing just hides the window, which keeps the stored pointer good for the next call.
        gtk_window_set_hide_on_close(shown, TRUE);
        key_labels_left_to_right(GTK_WIDGET(shown));
        // The player's window owns it from now on: it goes when that goes.
        g_object_set_data_full(G_OBJECT(over), "player-shortcuts", g_object_ref(shown),
                               +[](gpointer window) { gtk_window_destroy(GTK_WINDOW(window)); g_object_unref(window); });
        // The builder lets go of its objects here; the reference taken above keeps the window.
        g_object_unref(builder);
    }
    gtk_window_present(shown);
}

}  // namespace platform::desktop
