#include "platform/desktop/translation.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <string>

#include "platform/foundation/process.h"

namespace platform::desktop {

namespace {

constexpr char domain[] = "tavolinquester";

}  // namespace

void start_translation() {
    std::string folder = (foundation::package_folder::get() / "locale").string();
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
}

// gettext answers an empty text with its catalogue's header.
char const* translated(char const* english) { return *english ? g_dgettext(domain, english) : english; }

std::string isolated(std::string const& value) {
    if (gtk_widget_get_default_direction() != GTK_TEXT_DIR_RTL) return value;
    return "\u2068" + value + "\u2069";  // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
}

std::string translated_with(char const* english, std::string const& value) {
    std::string text = translated(english);
    // Not printf: a translation is text from outside, and only its first "%s" stands for the value.
    auto where = text.find("%s");
    if (where != std::string::npos) text.replace(where, 2, isolated(value));
    return text;
}

}  // namespace platform::desktop
