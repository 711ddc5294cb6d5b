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

// Every argument that is no option, each as launch_target takes the first: the queue a command
// line gives, in its order.
std::vector<std::string> launch_targets(std::vector<std::string> const& arguments,
                                        std::filesystem::path const& folder);

// Whether the command line asks to add what it names to the queue ("--enqueue") rather than to
// play it instead of the queue.
bool asks_to_enqueue(std::vector<std::string> const& arguments);

}  // namespace platform::desktop
