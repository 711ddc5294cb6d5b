#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/storage/random_access_stream.h"

namespace fuzzing {

using namespace platform::foundation;

// A stream over bytes in memory that may announce another size than it holds, as a stream whose
// source lies about its length: reads end where the bytes end, whatever the size says.
class memory_stream : public runtime_class<memory_stream, object_base, platform::storage::IRandomAccessStream> {
public:
    static constexpr std::u16string_view class_name = u"Fuzzing.MemoryStream";

    hresult Size(std::uint64_t* size) noexcept override;
    hresult Position(std::uint64_t* position) noexcept override;
    hresult Seek(std::uint64_t position) noexcept override;
    hresult Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept override;
    hresult CanRead(bool* value) noexcept override;

protected:
    memory_stream(std::vector<std::uint8_t> bytes, std::uint64_t announced_size)
        : bytes_{std::move(bytes)}, announced_{announced_size} {}

private:
    std::mutex mutex_;  // the component reads on threads of its own
    std::vector<std::uint8_t> bytes_;
    std::uint64_t announced_;
    std::uint64_t position_ = 0;
};

}  // namespace fuzzing
