#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/foundation/error.h"

namespace platform::foundation {

struct event_token {
    std::int64_t value = 0;
    friend bool operator==(event_token, event_token) = default;
};

// An event source's list of handlers. Raising calls every handler in the order of subscription; a
// handler that answers the disconnected error (its target is gone) is dropped, any other failure is
// raised to whoever raised the event. Used on the thread that owns the source.
template <typename Delegate>
class event {
public:
    event_token add(com_ptr<Delegate> const& handler) {
        if (!handler) throw hresult_invalid_argument{u"An event handler must not be null."};
        event_token token{++last_token_};
        handlers_.emplace_back(token, handler);
        return token;
    }

    void remove(event_token token) noexcept {
        std::erase_if(handlers_, [token](auto const& entry) { return entry.first == token; });
    }

    std::size_t size() const noexcept { return handlers_.size(); }

    template <typename... Args>
    void operator()(Args const&... args) {
        auto snapshot = handlers_;  // a handler may subscribe or unsubscribe while the event runs
        for (auto const& [token, handler] : snapshot) {
            hresult result = handler->Invoke(args...);
            if (result == RPC_E_DISCONNECTED) {
                (void)GetRestrictedErrorInfo();  // the handler's target is gone; its details are of no use
                remove(token);
                continue;
            }
            check_hresult(result);
        }
    }

private:
    std::vector<std::pair<event_token, com_ptr<Delegate>>> handlers_;
    std::int64_t last_token_ = 0;
};

}  // namespace platform::foundation
