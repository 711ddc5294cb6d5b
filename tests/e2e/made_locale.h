#pragma once

#include <filesystem>

namespace e2e {

// A UTF-8 locale made from the system's locale sources, as a machine with only C.UTF-8 has no other:
// `made_locale("he_IL")` makes he_IL.UTF-8 and answers the folder that holds it, to give the player
// as LOCPATH (with LANG=he_IL.UTF-8); empty when localedef cannot make it (no locale sources). Each
// locale is made once per test process, into one folder beside the clips.
std::filesystem::path made_locale(char const* name);

}  // namespace e2e
