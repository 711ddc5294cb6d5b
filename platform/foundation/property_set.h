#pragma once

#include <map>
#include <vector>

#include "platform/foundation/error.h"

namespace platform::foundation {

// A set of named values. It crosses into other modules, so its interface answers with codes.
struct IPropertySet : virtual IInspectable {
    static constexpr guid iid = parse_guid("C0D896C6-ABBF-4C08-97E8-629051D978BD");
    virtual hresult Size(std::uint32_t* size) noexcept = 0;
    virtual hresult HasKey(hstring const& key, bool* found) noexcept = 0;
    // E_BOUNDS for a key the set does not hold.
    virtual hresult Lookup(hstring const& key, IInspectable** value) noexcept = 0;
    virtual hresult Insert(hstring const& key, IInspectable* value, bool* replaced) noexcept = 0;
    virtual hresult Remove(hstring const& key) noexcept = 0;
    // The keys in ordinal order.
    virtual hresult GetKeys(std::vector<hstring>* keys) noexcept = 0;

protected:
    ~IPropertySet() = default;
};

class PropertySet : public runtime_class<PropertySet, object_base, IPropertySet> {
public:
    static constexpr std::u16string_view class_name = u"Windows.Foundation.Collections.PropertySet";

    hresult Size(std::uint32_t* size) noexcept override;
    hresult HasKey(hstring const& key, bool* found) noexcept override;
    hresult Lookup(hstring const& key, IInspectable** value) noexcept override;
    hresult Insert(hstring const& key, IInspectable* value, bool* replaced) noexcept override;
    hresult Remove(hstring const& key) noexcept override;
    hresult GetKeys(std::vector<hstring>* keys) noexcept override;

protected:
    PropertySet() = default;

private:
    std::map<hstring, com_ptr<IInspectable>> values_;
};

}  // namespace platform::foundation
