/*
 * Wraps plain values in reference-counted objects so they can be passed as IInspectable, and takes
 * them out again. Each supported type has an IReference specialisation with its own identity.
 * box_value picks the box by overload, and unbox_value queries for the matching interface, so the
 * type asked for has to be exactly the type that was boxed.
 */
#pragma once

#include <cstdint>

#include "platform/foundation/error.h"

namespace platform::foundation {

// A value carried as an object, as property sets and metadata hold them.
template <typename T>
struct IReference;

// The primary template stays undefined, so a type without a line below cannot be boxed: using it
// fails to compile. The protected destructor prevents deletion through the interface, leaving the
// lifetime to the reference count.
#define PLATFORM_DECLARE_REFERENCE(type, id)                               \
    template <>                                                            \
    struct IReference<type> : virtual IInspectable {                      \
        static constexpr guid iid = parse_guid(id);                        \
        virtual hresult Value(type* value) noexcept = 0;                   \
                                                                           \
    protected:                                                             \
        ~IReference() = default;                                           \
    }
PLATFORM_DECLARE_REFERENCE(std::int32_t, "8F6AAF9E-5B18-4FE0-813F-249AC4F50D66");
PLATFORM_DECLARE_REFERENCE(std::uint32_t, "4A1C2B2D-9BFB-4FD6-9E4E-81333D9AD37E");
PLATFORM_DECLARE_REFERENCE(std::int64_t, "9282645D-938A-4387-8195-EFD4ADCFF965");
PLATFORM_DECLARE_REFERENCE(double, "A9F3B8C9-9D5C-4DDF-AEB8-637775F77B74");
PLATFORM_DECLARE_REFERENCE(bool, "51F3BC7F-70CF-453F-8E4A-8E5826048853");
PLATFORM_DECLARE_REFERENCE(hstring, "6AE268AA-049F-49DA-8B4F-1FD1E0CB7825");
#undef PLATFORM_DECLARE_REFERENCE

template <typename T>
class boxed_value : public runtime_class<boxed_value<T>, object_base, IReference<T>> {
public:
    static constexpr std::u16string_view class_name = u"Windows.Foundation.PropertyValue";

    hresult Value(T* value) noexcept override {
        if (!value) return E_POINTER;
        *value = value_;
        return S_OK;
    }

protected:
    explicit boxed_value(T value) : value_{std::move(value)} {}

private:
    T value_;
};

inline com_ptr<IInspectable> box_value(std::int32_t value) { return make<boxed_value<std::int32_t>>(value); }
inline com_ptr<IInspectable> box_value(std::uint32_t value) { return make<boxed_value<std::uint32_t>>(value); }
inline com_ptr<IInspectable> box_value(std::int64_t value) { return make<boxed_value<std::int64_t>>(value); }
inline com_ptr<IInspectable> box_value(double value) { return make<boxed_value<double>>(value); }
inline com_ptr<IInspectable> box_value(bool value) { return make<boxed_value<bool>>(value); }
inline com_ptr<IInspectable> box_value(hstring value) { return make<boxed_value<hstring>>(std::move(value)); }
// Without this overload a string literal would select the bool one, because the built-in
// pointer-to-bool conversion outranks a user-defined conversion to hstring: u"abc" would be boxed
// as true.
inline com_ptr<IInspectable> box_value(char16_t const* value) { return box_value(hstring{value}); }

// The value inside a box: a null box is the null-reference error (E_POINTER), a box of another type
// the invalid-cast error (E_NOINTERFACE).
template <typename T>
T unbox_value(IInspectable* boxed) {
    if (!boxed) throw hresult_null_pointer{u"The value is null."};
    // No numeric conversion takes place: a box made from the int 5 answers only for std::int32_t,
    // and asking it for std::int64_t or double throws here.
    auto reference = cast<IReference<T>>(boxed);
    T value{};
    check_hresult(reference->Value(&value));
    return value;
}

}  // namespace platform::foundation
