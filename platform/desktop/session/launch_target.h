#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

// What a command line asks the player to open, as the address box takes it: the first argument that
// is no option ("--" ends the options). An address or a file:// URI stays as given; a path is made
// absolute against the folder the command was started in. Nothing when there is no such argument.
std::optional<std::string> launch_target(std::vector<std::string> const& arguments,
                                         std::filesystem::path const& folder);

}  // namespace platform::desktop
