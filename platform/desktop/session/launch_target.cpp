/*
 * Picks out of the command line what to open and whether to queue it. launch_targets drops the
 * options and makes each remaining argument an address or an absolute path; launch_target takes
 * the first of these. asks_to_enqueue reads the same arguments on its own, and both treat "--" as
 * the end of the options.
 */
#include "platform/desktop/session/launch_target.h"

#include <cctype>

namespace platform::desktop {

namespace {

// "scheme:" as URIs begin: a letter, then letters, digits, "+", "-" or ".".
bool has_scheme(std::string const& text) {
    // "clip:1.mp4" has a scheme by this test; "/a:b" has none, as it starts with no letter.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> launch_target(std::vector<std::string> const& arguments,
                                         std::filesystem::path const& folder) {
    auto targets = launch_targets(arguments, folder);
    if (targets.empty()) return std::nullopt;
    return targets.front();
}

// Paths are normalized as text, without a look at links: "../a.mkv" with the folder /v/new gives
// "/v/a.mkv", whether or not it exists.
std::vector<std::string> launch_targets(std::vector<std::string> const& arguments,
                                        std::filesystem::path const& folder) {
    std::vector<std::string> targets;
    bool options_ended = false;
    for (auto const& argument : arguments) {
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        // A lone "-" is skipped as an option too; after "--", "-x.mp4" is a file name.
        if (argument.empty() || (!options_ended && argument.front() == '-')) continue;
        std::filesystem::path path{argument};
        std::error_code ignored;
        // A file named like an address ("clip:1.mp4") in the folder is that file.
        if (has_scheme(argument) && !(path.is_relative() && std::filesystem::exists(folder / path, ignored)))
            targets.push_back(argument);
        else
            targets.push_back((path.is_absolute() ? path : folder / path).lexically_normal().string());
    }
    return targets;
}

bool asks_to_enqueue(std::vector<std::string> const& arguments) {
    for (auto const& argument : arguments) {
        // An "--enqueue" behind "--" is a file name, so the search ends here.
        if (argument == "--") return false;
        if (argument == "--enqueue") return true;
    }
    return false;
}

}  // namespace platform::desktop
