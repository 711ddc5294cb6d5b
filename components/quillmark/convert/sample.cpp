/*
 * Holds a sample's bytes, either in a buffer taken at construction or in one a filler writes at
 * the first GetData. Both ways end in bytes_, which the destructor gives back to the pool if there
 * is one. The description and size_ are not locked, so filled must come before the sample is
 * shared.
 */
#include "components/quillmark/convert/sample.h"

namespace quillmark {

namespace {

// A buffer of `size` bytes, from `pool` when there is one.
std::unique_ptr<std::uint8_t[]> buffer_for(picture_pool* pool, std::size_t size) {
    return pool ? pool->take(size) : std::make_unique_for_overwrite<std::uint8_t[]>(size + write_slack);
}

}  // namespace

media_sample::media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_pool> pool)
    : info_{info}, pool_{std::move(pool)}, bytes_{buffer_for(pool_.get(), size)}, capacity_{size}, size_{size} {}

media_sample::media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_pool> pool, filler fill)
    : info_{info}, pool_{std::move(pool)}, capacity_{size}, size_{size}, fill_{std::move(fill)} {}

media_sample::~media_sample() {
    // Returned under capacity_, the size it was taken with, since filled may have lowered size_
    // and the pool matches sizes exactly.
    if (pool_ && bytes_) pool_->give_back(std::move(bytes_), capacity_);
}

// A second caller waits on the lock, then finds fill_ empty and returns. If the filler throws,
// fill_ stays set and bytes_ null, so the next GetData tries again.
void media_sample::finish() {
    std::lock_guard lock{finishing_};
    if (!fill_) return;
    auto buffer = buffer_for(pool_.get(), capacity_);
    fill_(buffer.get());
    bytes_ = std::move(buffer);
    fill_ = nullptr;  // lets go of what it was made from
}

void media_sample::filled(SampleInfo const& info, std::size_t size) noexcept {
    info_ = info;
    size_ = size < capacity_ ? size : capacity_;
}

hresult media_sample::GetInfo(SampleInfo* info) noexcept {
    if (!info) return E_POINTER;
    *info = info_;
    return S_OK;
}

hresult media_sample::GetData(std::uint8_t const** data, std::size_t* size) noexcept {
    if (!data || !size) return E_POINTER;
    try {
        finish();
    } catch (...) {
        return to_hresult();
    }
    *data = bytes_.get();
    *size = size_;
    return S_OK;
}

hresult media_sample::GetAtOwnSize(IMediaStreamSample** picture) noexcept {
    if (!picture) return E_POINTER;
    *picture = nullptr;
    if (!at_own_size_) return E_NOTIMPL;
    try {
        com_ptr<media_sample> again = at_own_size_();
        if (!again) return E_FAIL;  // swscale took the picture once and refuses it now: memory
        *picture = again.detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace quillmark
