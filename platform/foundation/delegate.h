#pragma once

#include <type_traits>
#include <utility>

#include "platform/foundation/error.h"
#include "platform/foundation/free_threaded_marshaler.h"
#include "platform/foundation/weak_ref.h"

namespace platform::foundation {

// The shape of a delegate type: one Invoke that answers with a code. A delegate type derives from
// delegate_interface<its arguments> and adds its identity.
template <typename... Args>
struct delegate_interface : virtual IInspectable {
    virtual hresult Invoke(Args... args) noexcept = 0;

protected:
    ~delegate_interface() = default;
};

namespace detail {
template <typename... Args>
struct type_list {};
template <typename... Args>
type_list<Args...> delegate_arguments(delegate_interface<Args...> const*);
template <typename Interface>
using delegate_arguments_of = decltype(delegate_arguments(static_cast<Interface const*>(nullptr)));
}  // namespace detail

template <typename Interface, typename Callable, typename Arguments = detail::delegate_arguments_of<Interface>>
class delegate;

// A delegate object around a callable that answers a code. It is agile: it answers the agile-object
// query, and creates its free-threaded marshaller once, when first asked for one. Its Invoke is the
// implementing side of the event interface: an error the callable raises becomes its code.
template <typename Interface, typename Callable, typename... Args>
class delegate<Interface, Callable, detail::type_list<Args...>>
    : public runtime_class<delegate<Interface, Callable, detail::type_list<Args...>>, object_base, Interface,
                           IAgileObject> {
    using base = runtime_class<delegate, object_base, Interface, IAgileObject>;

public:
    static constexpr std::u16string_view class_name = u"Windows.Foundation.Delegate";

    hresult Invoke(Args... args) noexcept override {
        try {
            return callable_(args...);
        } catch (...) {
            return to_hresult();
        }
    }

protected:
    explicit delegate(Callable callable) : callable_{std::move(callable)} {}

    void* find_interface(guid const& id) noexcept override {
        if (id == IMarshal::iid) return marshaler_.get(static_cast<IInspectable*>(this));
        return base::find_interface(id);
    }

private:
    Callable callable_;
    marshaler_slot marshaler_;
};

// A delegate that calls `callable(args...)` and answers success.
template <typename Interface, typename Callable>
com_ptr<Interface> make_delegate(Callable callable) {
    auto invoke = [callable = std::move(callable)](auto&&... args) mutable -> hresult {
        callable(std::forward<decltype(args)>(args)...);
        return S_OK;
    };
    return make<delegate<Interface, decltype(invoke)>>(std::move(invoke));
}

// A delegate bound to a member function through a weak reference: it does not keep the target alive.
// Once the target is gone, an invocation runs nothing and answers the disconnected error; otherwise
// the member runs with the arguments exactly as the event source passed them, and the resolved
// reference is released afterwards.
template <typename Interface, typename Target, typename... Params>
com_ptr<Interface> make_weak_delegate(Target* target, void (Target::*member)(Params...)) {
    auto invoke = [weak = weak_ref<Target>{target}, member](auto&&... args) -> hresult {
        com_ptr<Target> strong = weak.get();
        if (!strong) throw hresult_disconnected{};
        ((*strong).*member)(std::forward<decltype(args)>(args)...);
        return S_OK;
    };
    return make<delegate<Interface, decltype(invoke)>>(std::move(invoke));
}

}  // namespace platform::foundation
