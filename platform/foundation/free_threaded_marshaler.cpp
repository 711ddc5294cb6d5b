/*
 * Gives an object its marshaller on demand: concurrent first requests may each build one, but a
 * single compare-and-exchange decides which is kept.
 */
#include "platform/foundation/free_threaded_marshaler.h"

#include <new>

namespace platform::foundation {

namespace {
std::atomic<std::size_t> created{0};
}

// The outer object is held uncounted: it owns this marshaller, so a counted reference would keep
// it alive for ever.
free_threaded_marshaler::free_threaded_marshaler(IInspectable* outer) noexcept : outer_{outer} {
    created.fetch_add(1, std::memory_order_relaxed);
}

free_threaded_marshaler::~free_threaded_marshaler() = default;

std::size_t free_threaded_marshaler::created_count() noexcept { return created.load(std::memory_order_relaxed); }

IMarshal* marshaler_slot::get(IInspectable* outer) noexcept {
    free_threaded_marshaler* existing = slot_.load(std::memory_order_acquire);
    if (existing) return existing;
    auto* fresh = new (std::nothrow) free_threaded_marshaler{outer};
    if (!fresh) return nullptr;
    if (slot_.compare_exchange_strong(existing, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread created one first
    return existing;
}

}  // namespace platform::foundation
