#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/foundation/inspectable.h"

namespace platform::foundation {

namespace detail {
// Whether Self declares an identity of its own rather than inheriting one from a base. Identities are
// unique, so an inherited one is the base's value. (The values are compared, not the addresses: with the
// undefined-behaviour sanitizer the compiler does not fold an address comparison at compile time.)
template <typename Self, typename Base>
constexpr bool declares_own_iid() {
    if constexpr (requires { Self::iid; }) {
        return Self::iid != Base::iid;
    } else {
        return false;
    }
}
// An interface query hands back the subobject that owns the identity, so a query for a class is only
// sound when the class declares its identity itself.
template <typename U>
constexpr bool iid_names_type() {
    if constexpr (requires { typename U::runtime_class_base; }) {
        return declares_own_iid<U, typename U::runtime_class_base>();
    } else {
        return true;
    }
}
}  // namespace detail

struct take_ownership_t {};
inline constexpr take_ownership_t take_ownership{};

// A strong reference. Assigning retains the new object before releasing the old one, and assigning the
// object already held changes nothing.
template <typename T>
class com_ptr {
public:
    using type = T;

    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    // Adopts a reference the caller already owns.
    com_ptr(T* object, take_ownership_t) noexcept : ptr_{object} {}
    // Takes a new reference of its own.
    explicit com_ptr(T* object) noexcept : ptr_{object} { add_ref(); }

    com_ptr(com_ptr const& other) noexcept : ptr_{other.ptr_} { add_ref(); }
    com_ptr(com_ptr&& other) noexcept : ptr_{std::exchange(other.ptr_, nullptr)} {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    com_ptr(com_ptr<U> const& other) noexcept : ptr_{other.get()} {
        add_ref();
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    com_ptr(com_ptr<U>&& other) noexcept : ptr_{other.detach()} {}

    com_ptr& operator=(com_ptr const& other) noexcept {
        copy_from(other.ptr_);
        return *this;
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    com_ptr& operator=(com_ptr<U> const& other) noexcept {
        copy_from(other.get());
        return *this;
    }
    com_ptr& operator=(com_ptr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            if (old) release_of(old);
        }
        return *this;
    }
    com_ptr& operator=(std::nullptr_t) noexcept {
        if (T* old = std::exchange(ptr_, nullptr)) release_of(old);
        return *this;
    }

    ~com_ptr() {
        if (ptr_) release_of(ptr_);
    }

    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept {
        assert(ptr_ && "dereferencing a null reference");
        return ptr_;
    }
    T& operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    // Hands the reference over to the caller.
    [[nodiscard]] T* detach() noexcept { return std::exchange(ptr_, nullptr); }
    // For out parameters: the reference must be empty.
    T** put() noexcept {
        assert(!ptr_ && "put() on a reference that still holds an object");
        return &ptr_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Interface query; the invalid-cast error when the object lacks the interface. Null stays null.
    template <typename U>
    com_ptr<U> as() const {
        static_assert(detail::iid_names_type<U>(), "query for a class that declares no iid of its own");
        if (!ptr_) return nullptr;
        void* result = nullptr;
        check_hresult(inspectable()->QueryInterface(U::iid, &result));
        return com_ptr<U>{static_cast<U*>(result), take_ownership};
    }
    // Interface query that answers null instead of failing.
    template <typename U>
    com_ptr<U> try_as() const noexcept {
        static_assert(detail::iid_names_type<U>(), "query for a class that declares no iid of its own");
        if (!ptr_) return nullptr;
        void* result = nullptr;
        if (failed(inspectable()->QueryInterface(U::iid, &result))) return nullptr;
        return com_ptr<U>{static_cast<U*>(result), take_ownership};
    }

    friend bool operator==(com_ptr const& a, com_ptr const& b) noexcept { return a.ptr_ == b.ptr_; }
    friend bool operator==(com_ptr const& a, std::nullptr_t) noexcept { return a.ptr_ == nullptr; }

private:
    IInspectable* inspectable() const noexcept { return static_cast<IInspectable*>(ptr_); }
    void add_ref() noexcept {
        if (ptr_) inspectable()->AddRef();
    }
    static void release_of(T* object) noexcept { static_cast<IInspectable*>(object)->Release(); }
    void copy_from(T* other) noexcept {
        if (ptr_ == other) return;
        if (other) static_cast<IInspectable*>(other)->AddRef();
        T* old = std::exchange(ptr_, other);
        if (old) release_of(old);
    }

    T* ptr_ = nullptr;
};

// Type-safe cast of any object to a class or interface: null passes as null; an object of another
// type is the invalid-cast error (E_NOINTERFACE).
template <typename U, typename T>
com_ptr<U> cast(T* object) {
    return com_ptr<T>{object}.template as<U>();
}
template <typename U, typename T>
com_ptr<U> cast(com_ptr<T> const& object) {
    return object.template as<U>();
}

// Identity comparison: two references name the same object when their IInspectable is the same.
template <typename A, typename B>
bool same_object(A* a, B* b) noexcept {
    return static_cast<IInspectable const*>(a) == static_cast<IInspectable const*>(b);
}

// The object's current count, for tests that watch lifetimes.
inline std::uint32_t reference_count(IInspectable* object) noexcept {
    object->AddRef();
    return object->Release();
}

}  // namespace platform::foundation
