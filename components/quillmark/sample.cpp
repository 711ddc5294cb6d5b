/*
 * Holds one sample's bytes in a buffer allocated once with room past its stated size, records how
 * much of it was filled, and lends the bytes to readers by pointer, without a copy.
 */
#include "components/quillmark/sample.h"

namespace quillmark {

namespace {
// Converters may write a little past the last row with their wide stores.
constexpr std::size_t write_slack = 64;
}  // namespace

media_sample::media_sample(SampleInfo const& info, std::size_t size)
    : info_{info},
      bytes_{std::make_unique_for_overwrite<std::uint8_t[]>(size + write_slack)},
      capacity_{size},
      size_{size} {}

void media_sample::filled(SampleInfo const& info, std::size_t size) noexcept {
    info_ = info;
    // A size past the capacity is cut to it, so GetData does not count the slack as data.
    size_ = size < capacity_ ? size : capacity_;
}

hresult media_sample::GetInfo(SampleInfo* info) noexcept {
    if (!info) return E_POINTER;
    *info = info_;
    return S_OK;
}

hresult media_sample::GetData(std::uint8_t const** data, std::size_t* size) noexcept {
    if (!data || !size) return E_POINTER;
    *data = bytes_.get();
    *size = size_;
    return S_OK;
}

}  // namespace quillmark
