#pragma once

#include <optional>

namespace platform::foundation {

// How tall the session's tallest screen is, in device pixels: told by the desktop as it learns of
// its monitors, read by whoever chooses among pictures of several sizes (the media found on a web
// page). Nothing where there is no desktop to tell it. Any thread may read it.
std::optional<int> tallest_screen() noexcept;
void tell_tallest_screen(std::optional<int> pixels) noexcept;

}  // namespace platform::foundation
