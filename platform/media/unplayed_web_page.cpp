/*
 * Keeps a single process-wide pair of message and address under one lock; each new failure
 * replaces the pair before it.
 */
#include "platform/media/unplayed_web_page.h"

#include <mutex>

namespace platform::media {

namespace {

struct unplayed {
    std::mutex mutex;
    foundation::hstring message;
    foundation::hstring address;
};

unplayed& last() {
    static unplayed instance;
    return instance;
}

}  // namespace

void remember_unplayed_web_page(foundation::hstring message, foundation::hstring address) {
    std::lock_guard lock{last().mutex};
    last().message = std::move(message);
    last().address = std::move(address);
}

foundation::hstring unplayed_web_page(foundation::hstring const& message) {
    std::lock_guard lock{last().mutex};
    // An empty message leads to no page, even if a failure was remembered with an empty one.
    if (message.empty() || message != last().message) return {};
    return last().address;
}

}  // namespace platform::media
