/*
 * Implements the counted lifetime, interface lookup and weak references that platform objects
 * inherit. An object carries a strong count and, from the first weak request on, a separately
 * counted block that points back to it without keeping it alive. The last Release detaches the
 * block before destroying the object, and Resolve turns a weak reference into a strong one only
 * while the count is above zero.
 */
#include "platform/foundation/object.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace platform::foundation {

// The target of an object's weak references: shared by all of them, it outlives the object and
// forgets it when the object goes away.
class weak_reference_block final : public IWeakReference {
public:
    explicit weak_reference_block(object_base* target) noexcept : target_{target} {}

    std::uint32_t AddRef() noexcept override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() noexcept override {
        std::uint32_t remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0) delete this;
        return remaining;
    }
    hresult QueryInterface(guid const& id, void** object) noexcept override {
        if (id == IInspectable::iid || id == IWeakReference::iid) {
            *object = static_cast<IWeakReference*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    hresult GetIids(std::vector<guid>* iids) noexcept override {
        try {
            *iids = {IWeakReference::iid};
            return S_OK;
        } catch (std::bad_alloc const&) {
            return E_OUTOFMEMORY;
        }
    }
    hresult GetRuntimeClassName(hstring* name) noexcept override {
        try {
            *name = hstring{u"Windows.Foundation.WeakReference"};
            return S_OK;
        } catch (std::bad_alloc const&) {
            return E_OUTOFMEMORY;
        }
    }

    hresult Resolve(guid const& id, void** object) noexcept override {
        *object = nullptr;
        object_base* target = nullptr;
        {
            // The lock holds back forget_target, and with it the deletion, while the count is
            // inspected. The temporary reference taken here then keeps the target alive after
            // unlocking.
            std::lock_guard lock{mutex_};
            // A target that is gone is not an error: the answer is S_OK with a null result.
            if (!target_ || !target_->try_add_ref()) return S_OK;
            target = target_;
        }
        hresult result = target->QueryInterface(id, object);
        // Has to happen outside the lock: if this is the last reference, Release calls
        // forget_target, which locks the same mutex.
        target->Release();
        return result;
    }

    // Called by the dying object, after its count reached zero and before its memory goes.
    void forget_target() noexcept {
        std::lock_guard lock{mutex_};
        target_ = nullptr;
    }

private:
    ~weak_reference_block() = default;

    std::atomic<std::uint32_t> references_{1};  // the object's own, plus one per handed-out reference
    std::mutex mutex_;
    object_base* target_;
};

// An object whose constructor threw after it handed out a weak reference never reached Release: its
// weak references forget it here, before its memory goes.
object_base::~object_base() {
    if (weak_reference_block* weak = weak_.exchange(nullptr, std::memory_order_acq_rel)) {
        weak->forget_target();
        weak->Release();
    }
}

std::uint32_t object_base::AddRef() noexcept { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t object_base::Release() noexcept {
    std::uint32_t remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        // The exchange hands the block over only once, so the destructor that follows finds null
        // and does not release it again.
        if (weak_reference_block* weak = weak_.exchange(nullptr, std::memory_order_acq_rel)) {
            weak->forget_target();
            weak->Release();
        }
        delete this;
    }
    return remaining;
}

bool object_base::try_add_ref() noexcept {
    std::uint32_t count = references_.load(std::memory_order_relaxed);
    // An object whose count reached zero is already being destroyed and must not be revived. A
    // failed exchange reloads count, so zero is tested again each time.
    while (count != 0) {
        if (references_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

hresult object_base::QueryInterface(guid const& id, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = find_interface(id);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The pointer is uncounted and already adjusted to the interface asked for, so a caller has to
// read the void* as exactly that type.
void* object_base::find_interface(guid const& id) noexcept {
    if (id == IInspectable::iid) return static_cast<IInspectable*>(this);
    if (id == IWeakReferenceSource::iid) return static_cast<IWeakReferenceSource*>(this);
    return nullptr;
}

// The base lists no interfaces of its own, though its find_interface answers for
// IWeakReferenceSource.
void object_base::collect_iids(std::vector<guid>&) const {}

hresult object_base::GetIids(std::vector<guid>* iids) noexcept {
    if (!iids) return E_POINTER;
    try {
        // Gathered apart, so that running out of memory in collect_iids leaves the caller's list
        // untouched.
        std::vector<guid> all;
        collect_iids(all);
        // An interface listed at several levels is reported once, where it first appears.
        iids->clear();
        for (guid const& id : all)
            if (std::find(iids->begin(), iids->end(), id) == iids->end()) iids->push_back(id);
        return S_OK;
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}

hresult object_base::GetRuntimeClassName(hstring* name) noexcept {
    if (!name) return E_POINTER;
    try {
        *name = runtime_class_name();
        return S_OK;
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}

hresult object_base::GetWeakReference(IWeakReference** reference) noexcept {
    if (!reference) return E_POINTER;
    weak_reference_block* block = weak_.load(std::memory_order_acquire);
    if (!block) {
        auto* created = new (std::nothrow) weak_reference_block{this};
        if (!created) return E_OUTOFMEMORY;
        // When another thread installed its block first, the failed exchange stores that one in
        // block.
        if (weak_.compare_exchange_strong(block, created, std::memory_order_acq_rel)) {
            block = created;
        } else {
            created->Release();  // another thread was first; its block stands
        }
    }
    // The caller's own reference: the first request leaves the count at 2, one for the object and
    // one for the caller.
    block->AddRef();
    *reference = block;
    return S_OK;
}

}  // namespace platform::foundation
