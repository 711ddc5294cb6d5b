/*
 * Keeps one process-wide atomic pointer to the backend in use, which can be replaced, cleared or
 * read.
 */
#include "platform/backend.h"

#include <atomic>

#include "platform/foundation/error.h"
#include "platform/media/media_element.h"

namespace platform {

namespace {

// Installed at start-up, before other threads run; read from any thread.
std::atomic<backend const*>& installed() {
    static std::atomic<backend const*> current{nullptr};
    return current;
}

}  // namespace

void install_backend(backend const& chosen) {
    media::register_markup_types();
    installed().store(&chosen);
}

void remove_backend() noexcept { installed().store(nullptr); }

backend const& installed_backend() {
    // A single load serves both the test and the dereference, so a remove_backend between the two
    // cannot turn the pointer null.
    if (auto const* current = installed().load()) return *current;
    throw foundation::hresult_illegal_method_call{
        u"No platform backend is installed: the program installs one before it starts the application."};
}

}  // namespace platform
