#pragma once

#include <atomic>
#include <cassert>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/com_ptr.h"

namespace platform::foundation {

class weak_reference_block;

// The implementation every platform object shares: the reference count (starting at one, adopted by
// make), weak reference support, and interface lookup through find_interface. Classes add
// themselves through runtime_class below rather than deriving from this directly.
class object_base : public IWeakReferenceSource {
public:
    std::uint32_t AddRef() noexcept final;
    std::uint32_t Release() noexcept final;
    hresult QueryInterface(guid const& id, void** object) noexcept final;
    hresult GetIids(std::vector<guid>* iids) noexcept final;
    hresult GetRuntimeClassName(hstring* name) noexcept final;
    hresult GetWeakReference(IWeakReference** reference) noexcept final;

    object_base(object_base const&) = delete;
    object_base& operator=(object_base const&) = delete;

protected:
    object_base() noexcept = default;
    virtual ~object_base();

    // The interface with that identity, uncounted, or null. Overrides answer their own interfaces and
    // pass everything else on to their base.
    virtual void* find_interface(guid const& id) noexcept;
    // Appends the reported interfaces, most derived first. IInspectable and IWeakReferenceSource are
    // implemented by every object but reported only by classes that list them.
    virtual void collect_iids(std::vector<guid>& iids) const;
    virtual hstring runtime_class_name() const = 0;

private:
    friend class weak_reference_block;
    // Adds a reference unless the count already reached zero; how a weak reference resolves.
    bool try_add_ref() noexcept;

    std::atomic<std::uint32_t> references_{1};
    std::atomic<weak_reference_block*> weak_{nullptr};
};

// Marks an interface that a base already implements and that a class only reports in its list.
template <typename Interface>
struct listed {};

namespace detail {
template <typename Interface>
struct inherit {
    using type = Interface;
};
template <typename Interface>
struct inherit<listed<Interface>> {
    struct type {};
};
template <typename Interface>
struct interface_of {
    using type = Interface;
};
template <typename Interface>
struct interface_of<listed<Interface>> {
    using type = Interface;
};
}  // namespace detail

// A platform runtime class: Self, whose identity is Self::iid when it has one and whose name is
// Self::class_name, derived from Base (object_base or another runtime class) and implementing
// Interfaces in the order they are listed. The interface list reports Self, then the Interfaces,
// then what Base reports.
template <typename Self, typename Base = object_base, typename... Interfaces>
class runtime_class : public Base, public detail::inherit<Interfaces>::type... {
public:
    using runtime_class_base = Base;

protected:
    using Base::Base;

    void* find_interface(guid const& id) noexcept override {
        Self* self = static_cast<Self*>(this);
        if constexpr (detail::declares_own_iid<Self, Base>()) {
            if (id == Self::iid) return self;
        }
        void* found = nullptr;
        ((found = found ? found : match<typename detail::interface_of<Interfaces>::type>(self, id)), ...);
        return found ? found : Base::find_interface(id);
    }

    void collect_iids(std::vector<guid>& iids) const override {
        if constexpr (detail::declares_own_iid<Self, Base>()) iids.push_back(Self::iid);
        (iids.push_back(detail::interface_of<Interfaces>::type::iid), ...);
        Base::collect_iids(iids);
    }

    hstring runtime_class_name() const override { return hstring{std::u16string_view{Self::class_name}}; }

private:
    template <typename Interface>
    static void* match(Self* self, guid const& id) noexcept {
        return id == Interface::iid ? static_cast<void*>(static_cast<Interface*>(self)) : nullptr;
    }
};

namespace detail {
// The most derived type of every object that make creates: constructors of platform classes are
// protected, so make is the one way to create them.
template <typename T>
class made final : public T {
public:
    template <typename... Args>
    explicit made(Args&&... args) : T(std::forward<Args>(args)...) {}
};
}  // namespace detail

// Creates a platform object; its count starts at one, owned by the returned reference.
template <typename T, typename... Args>
com_ptr<T> make(Args&&... args) {
    static_assert(std::is_base_of_v<object_base, T>,
                  "make<T> creates platform objects: derive T from runtime_class<T, ...>");
    static_assert(!std::is_final_v<T>, "make<T> derives from T: T must not be final");
    T* object = new detail::made<T>(std::forward<Args>(args)...);
    return com_ptr<T>{object, take_ownership};
}

}  // namespace platform::foundation
