#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

// Where screenshots go and what they are called.
namespace platform::desktop {

// A folder or file that could not be made or written, and the system's reason.
struct file_failure : std::system_error {
    file_failure(int error, std::filesystem::path where)
        : std::system_error{error, std::generic_category(), where.string()}, path{std::move(where)} {}
    std::filesystem::path path;
};

// "<media> h:mm:ss.mmm.png", the time the picture's own: a name any file system takes ('/', NUL and
// control characters become '_', no leading dot that would hide it), short enough for one (the
// media's part cut at a whole character). `fallback` names media that has no name.
std::string screenshot_name(std::string const& media, std::int64_t microseconds, std::string const& fallback);

// The desktop's pictures folder's "Screenshots" ($XDG_PICTURES_DIR, else ~/Pictures), made when
// missing; the pictures folder itself where that cannot be made. Raises file_failure, with the
// folder it could not make, when neither can.
std::filesystem::path screenshot_folder();

// Writes a new file named `name` in `folder`, never over one that is there: "name (2).png",
// "name (3).png" ... take its place. `write` fills the file it is given; false from it, with errno
// set, is a failed write, and then nothing of the file stays. The path written, or
// file_failure with the reason.
std::filesystem::path write_new_file(std::filesystem::path const& folder, std::string const& name,
                                     std::function<bool(int descriptor)> const& write);

}  // namespace platform::desktop
