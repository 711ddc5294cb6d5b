/*
 * Keeps named object references in an ordered map and answers with result codes. Lookup, Insert
 * and GetKeys catch everything at function level and convert it through to_hresult, because an
 * exception leaving a noexcept method would terminate the process.
 */
#include "platform/foundation/property_set.h"

namespace platform::foundation {

hresult PropertySet::Size(std::uint32_t* size) noexcept {
    if (!size) return E_POINTER;
    *size = static_cast<std::uint32_t>(values_.size());
    return S_OK;
}

hresult PropertySet::HasKey(hstring const& key, bool* found) noexcept {
    if (!found) return E_POINTER;
    *found = values_.contains(key);
    return S_OK;
}

hresult PropertySet::Lookup(hstring const& key, IInspectable** value) noexcept try {
    if (!value) return E_POINTER;
    *value = nullptr;
    // A missing key leaves *value null. On success a second com_ptr to the object gives up its
    // reference through detach, so the caller has to release it.
    auto found = values_.find(key);
    if (found == values_.end())
        throw hresult_error{E_BOUNDS, hstring::from_utf8("The set holds no value named \"" + key.to_utf8() + "\".")};
    *value = com_ptr<IInspectable>{found->second}.detach();
    return S_OK;
} catch (...) {
    return to_hresult();
}

hresult PropertySet::Insert(hstring const& key, IInspectable* value, bool* replaced) noexcept try {
    auto [entry, inserted] = values_.insert_or_assign(key, com_ptr<IInspectable>{value});
    // Callers may pass null here when they don't need to know whether the key already had a value.
    if (replaced) *replaced = !inserted;
    return S_OK;
} catch (...) {
    return to_hresult();
}

hresult PropertySet::Remove(hstring const& key) noexcept {
    if (values_.erase(key) == 0) return E_BOUNDS;
    return S_OK;
}

hresult PropertySet::GetKeys(std::vector<hstring>* keys) noexcept try {
    if (!keys) return E_POINTER;
    keys->clear();
    for (auto const& [key, value] : values_) keys->push_back(key);
    return S_OK;
} catch (...) {
    return to_hresult();
}

}  // namespace platform::foundation
