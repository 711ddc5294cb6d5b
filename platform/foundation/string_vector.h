/*
 * Wraps a vector of strings in a platform object whose direct C++ methods return values or throw
 * instead of answering with codes.
 */
#pragma once

#include <vector>

#include "platform/foundation/error.h"

namespace platform::foundation {

// A growable list of strings, as the file picker's type filter is.
class StringVector : public runtime_class<StringVector> {
public:
    static constexpr guid iid = parse_guid("6044CA4B-C70D-43DD-AA29-5D78CDA3B36A");
    static constexpr std::u16string_view class_name = u"Windows.Foundation.Collections.StringVector";

    void Append(hstring value) { items_.push_back(std::move(value)); }
    std::uint32_t Size() const noexcept { return static_cast<std::uint32_t>(items_.size()); }
    // Returns a copy, which later changes to the list don't affect; with two items, index 2
    // throws.
    hstring GetAt(std::uint32_t index) const {
        if (index >= items_.size()) throw hresult_error{E_BOUNDS};
        return items_[index];
    }
    void Clear() noexcept { items_.clear(); }
    // This is the live list, so Append or Clear can invalidate iterators and element references
    // taken from it.
    std::vector<hstring> const& items() const noexcept { return items_; }

protected:
    StringVector() = default;

private:
    std::vector<hstring> items_;
};

}  // namespace platform::foundation
