#pragma once

#include "platform/foundation/foundation.h"

namespace platform::xaml {

using namespace platform::foundation;

// What the markup loader calls back on the component it builds: once for every element that the
// markup marks with x:ConnectionId, right after creating it.
struct IComponentConnector : virtual IInspectable {
    static constexpr guid iid = parse_guid("3D3A63C8-D060-44F8-A84E-8C03CD31ABE1");
    virtual hresult Connect(std::int32_t connectionId, IInspectable* target) noexcept = 0;

protected:
    ~IComponentConnector() = default;
};

struct IComponentConnector2 : virtual IInspectable {
    static constexpr guid iid = parse_guid("D2DEAFE9-7474-4A44-9431-3BB33BB52943");
    virtual hresult GetBindingConnector(std::int32_t connectionId, IInspectable* target,
                                        IComponentConnector** result) noexcept = 0;

protected:
    ~IComponentConnector2() = default;
};

enum class ComponentResourceLocation : std::int32_t { Application = 0, Nested = 1 };

}  // namespace platform::xaml
