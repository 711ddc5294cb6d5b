#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The player's texts in the user's language: gettext with the package's own domain, whose catalogues
// lie in the package folder (locale/<language>/LC_MESSAGES/tavolinquester.mo). Whoever writes a
// sentence translates it as it writes it: the component and the platform their messages, the desktop
// what it shows. The page's own sentences stay as its code writes them; the desktop translates them
// at the moment it shows them, so a German user sees German whatever the page says in English.
namespace platform::foundation {

// Binds the domain to the package's catalogues, read as UTF-8. Called once, before the locale is set
// from the environment; until then, and without a catalogue for the language, every text stays English.
void start_translation();

// The English text in the user's language, or the text itself where no catalogue has it (an empty
// text among them).
char const* translated(char const* english);

// Whether the user's language reads right to left: the desktop says so once it knows the locale.
void set_right_to_left(bool right_to_left) noexcept;

// A value that keeps its own direction where it stands: a speed ("0.5×") alone on a label, or a
// value inside a sentence. In a right-to-left language the bidirectional algorithm would otherwise
// carry the "×" to the number's left ("×0.5"), or a title's last word to the sentence's other end.
// There it is wrapped in Unicode's first-strong isolate (which reads left to right when the value
// has no letter); in a left-to-right language it is the value as it is.
std::string isolated(std::string_view value);

// The English text holding a "%s" for each value, translated, with the values, isolated, put where
// the translation has them: "%s" takes the next value, "%2$s" the second (a language may need
// another order). A placeholder without a value stays as it is.
std::string translated_with(char const* english, std::initializer_list<std::string_view> values);

// Marks an English text kept in a table and translated where it is shown, so that the catalogues'
// extraction finds it.
constexpr char const* translatable(char const* english) { return english; }

}  // namespace platform::foundation
