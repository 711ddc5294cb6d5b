#include "components/quillmark/convert/sample.h"

namespace quillmark {

namespace {

// A room of `size` bytes, from `rooms` when there are any.
std::unique_ptr<std::uint8_t[]> room_for(picture_rooms* rooms, std::size_t size) {
    return rooms ? rooms->take(size) : std::make_unique_for_overwrite<std::uint8_t[]>(size + write_slack);
}

}  // namespace

media_sample::media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_rooms> rooms)
    : info_{info}, rooms_{std::move(rooms)}, bytes_{room_for(rooms_.get(), size)}, capacity_{size}, size_{size} {}

media_sample::media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_rooms> rooms, filler fill)
    : info_{info}, rooms_{std::move(rooms)}, capacity_{size}, size_{size}, fill_{std::move(fill)} {}

media_sample::~media_sample() {
    if (rooms_ && bytes_) rooms_->give_back(std::move(bytes_), capacity_);
}

void media_sample::finish() {
    std::lock_guard lock{finishing_};
    if (!fill_) return;
    auto room = room_for(rooms_.get(), capacity_);
    fill_(room.get());
    bytes_ = std::move(room);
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

}  // namespace quillmark
