#pragma once

#include <atomic>
#include <cstddef>

#include "platform/foundation/inspectable.h"

namespace platform::foundation {

// The free-threaded marshaller: it lets calls from any thread go straight to the object. It lives
// inside the object that created it (its outer object), which it forwards its identity and its count
// to, and dies with it.
class free_threaded_marshaler final : public IMarshal {
public:
    explicit free_threaded_marshaler(IInspectable* outer) noexcept;
    ~free_threaded_marshaler();

    std::uint32_t AddRef() noexcept override { return outer_->AddRef(); }
    std::uint32_t Release() noexcept override { return outer_->Release(); }
    hresult QueryInterface(guid const& id, void** object) noexcept override { return outer_->QueryInterface(id, object); }
    hresult GetIids(std::vector<guid>* iids) noexcept override { return outer_->GetIids(iids); }
    hresult GetRuntimeClassName(hstring* name) noexcept override { return outer_->GetRuntimeClassName(name); }

    // How many have been created in this process, for tests of the once-only creation.
    static std::size_t created_count() noexcept;

private:
    IInspectable* outer_;
};

// The marshaller slot of an agile object: created on the first request; when two threads race, the
// second creation is discarded and both get the first.
class marshaler_slot {
public:
    marshaler_slot() = default;
    marshaler_slot(marshaler_slot const&) = delete;
    marshaler_slot& operator=(marshaler_slot const&) = delete;
    ~marshaler_slot() { delete slot_.load(); }

    IMarshal* get(IInspectable* outer) noexcept;

private:
    std::atomic<free_threaded_marshaler*> slot_{nullptr};
};

}  // namespace platform::foundation
