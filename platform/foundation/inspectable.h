#pragma once

#include <cstdint>
#include <vector>

#include "platform/foundation/guid.h"
#include "platform/foundation/hresult.h"
#include "platform/foundation/hstring.h"

namespace platform::foundation {

// The root of every platform object. Interfaces derive from it virtually, so an object has exactly one
// of it however many interfaces it implements. Its operations answer with codes, never exceptions.
struct IInspectable {
    static constexpr guid iid = parse_guid("D38788DA-6342-4FDC-9E35-E93AF69EB796");

    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;
    // On success *object holds a counted reference to the interface; E_NOINTERFACE and null otherwise.
    virtual hresult QueryInterface(guid const& id, void** object) noexcept = 0;
    // The interfaces the object reports, in its order.
    virtual hresult GetIids(std::vector<guid>* iids) noexcept = 0;
    virtual hresult GetRuntimeClassName(hstring* name) noexcept = 0;

protected:
    ~IInspectable() = default;
};

// A weak reference: Resolve yields a counted reference while the object lives, null afterwards.
struct IWeakReference : virtual IInspectable {
    static constexpr guid iid = parse_guid("45B36D29-FDB7-4179-BD1A-3799BFA3DC71");
    virtual hresult Resolve(guid const& id, void** object) noexcept = 0;

protected:
    ~IWeakReference() = default;
};

struct IWeakReferenceSource : virtual IInspectable {
    static constexpr guid iid = parse_guid("767A42B2-3128-4596-ADB4-02C90E1D8053");
    virtual hresult GetWeakReference(IWeakReference** reference) noexcept = 0;

protected:
    ~IWeakReferenceSource() = default;
};

// Declares that an object may be called from any thread.
struct IAgileObject : virtual IInspectable {
    static constexpr guid iid = parse_guid("ABBDD05A-D400-4E43-A704-52A74D44DEB9");

protected:
    ~IAgileObject() = default;
};

// The marshaller an object hands out for calls across threads; the free-threaded one passes calls
// straight through.
struct IMarshal : virtual IInspectable {
    static constexpr guid iid = parse_guid("D8DDFFF4-A04D-44EF-ABDF-6A21A59B3DBC");

protected:
    ~IMarshal() = default;
};

}  // namespace platform::foundation
