/*
 * Runs localedef at most once per name in a process, keeping each answer in a static map.
 */
#include "made_locale.h"

#include <cstdlib>
#include <map>
#include <string>

#include "clips.h"

namespace e2e {

std::filesystem::path made_locale(char const* name) {
    static std::map<std::string, std::filesystem::path> made;
    // The entry goes in empty before the build, so a failure is remembered too and not retried.
    auto [at, first] = made.try_emplace(name);
    if (!first) return at->second;
    auto folder = clip_folder() / "locales";
    std::filesystem::create_directories(folder);
    std::string command = std::string{"localedef -i "} + name + " -f UTF-8 '" +
                          (folder / (std::string{name} + ".UTF-8")).string() + "' 2>/dev/null";
    // LOCPATH takes the parent folder, not he_IL.UTF-8 itself.
    if (std::system(command.c_str()) == 0) at->second = folder;
    return at->second;
}

}  // namespace e2e
