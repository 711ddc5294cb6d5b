/*
 * Holds an object without keeping it alive: the constructor asks the object's IWeakReferenceSource
 * for a weak reference, and get() resolves that into a strong pointer for as long as the caller
 * needs one.
 */
#pragma once

#include "platform/foundation/com_ptr.h"

namespace platform::foundation {

// A weak reference to T: get() yields a strong reference while the object lives, null afterwards.
template <typename T>
class weak_ref {
public:
    weak_ref() noexcept = default;
    weak_ref(std::nullptr_t) noexcept {}
    explicit weak_ref(T* object) {
        if (!object) return;
        auto source = com_ptr<T>{object}.template as<IWeakReferenceSource>();
        check_hresult(source->GetWeakReference(reference_.put()));
    }
    explicit weak_ref(com_ptr<T> const& object) : weak_ref(object.get()) {}

    com_ptr<T> get() const noexcept {
        static_assert(detail::iid_names_type<T>(), "a weak reference resolves to a class with an iid of its own");
        if (!reference_) return nullptr;
        void* object = nullptr;
        if (failed(reference_->Resolve(T::iid, &object))) return nullptr;
        // Resolve hands out its pointer with a reference already added, so it is adopted here;
        // adding another would leak the object.
        return com_ptr<T>{static_cast<T*>(object), take_ownership};
    }

    // Stays true after the object has gone; only get() tells whether it still lives.
    explicit operator bool() const noexcept { return static_cast<bool>(reference_); }

private:
    com_ptr<IWeakReference> reference_;
};

template <typename T>
weak_ref<T> make_weak(T* object) {
    return weak_ref<T>{object};
}
template <typename T>
weak_ref<T> make_weak(com_ptr<T> const& object) {
    return weak_ref<T>{object};
}

}  // namespace platform::foundation
