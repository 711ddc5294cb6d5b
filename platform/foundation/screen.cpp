/*
 * Shares one process-wide height between threads through an atomic; zero or negative input is
 * stored as 0 and reads back as nullopt.
 */
#include "platform/foundation/screen.h"

#include <atomic>

namespace platform::foundation {

namespace {
std::atomic<int> tallest{0};  // 0: not told
}

std::optional<int> tallest_screen() noexcept {
    int pixels = tallest.load(std::memory_order_relaxed);
    if (pixels <= 0) return std::nullopt;
    return pixels;
}

void tell_tallest_screen(std::optional<int> pixels) noexcept {
    tallest.store(pixels && *pixels > 0 ? *pixels : 0, std::memory_order_relaxed);
}

}  // namespace platform::foundation
