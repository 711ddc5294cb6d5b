#include "platform/desktop/translation.h"

#include <glib.h>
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

}  // namespace platform::desktop
