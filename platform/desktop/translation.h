#pragma once

#include <string>

// The desktop's texts in the user's language: GLib's gettext with the player's own domain, whose
// catalogues lie in the package folder (locale/<language>/LC_MESSAGES/tavolinquester.mo). The page's
// own sentences stay as its code writes them; the desktop translates what it shows at the moment it
// shows it, so a German user sees German whatever the page says in English.
namespace platform::desktop {

// Binds the domain to the package's catalogues, read as UTF-8. Called once, before GTK sets the
// locale from the environment.
void start_translation();

// The English text in the user's language, or the text itself where no catalogue has it (an empty
// text among them).
char const* translated(char const* english);

// A value that keeps its own direction where it stands: a speed ("0.5×") alone on a label, or a
// value inside a sentence. In a right-to-left window the bidirectional algorithm would otherwise
// carry the "×" to the number's left ("×0.5"), or a title's last word to the sentence's other end.
// There it is wrapped in Unicode's first-strong isolate (which reads left to right when the value
// has no letter); a left-to-right window shows it as it is.
std::string isolated(std::string const& value);

// The English text holding one "%s", translated, with `value`, isolated, where the translation has
// its "%s" (a translation puts it where its language wants it: "Ton: %s").
std::string translated_with(char const* english, std::string const& value);

}  // namespace platform::desktop
