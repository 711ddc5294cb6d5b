#pragma once

#include <cstdint>

#include "platform/foundation/foundation.h"

namespace platform::storage {

using namespace platform::foundation;

// A readable, seekable byte stream. Media components read it on their own threads, so every operation
// is safe to call from any thread; it crosses into other modules and answers with codes.
struct IRandomAccessStream : virtual IInspectable {
    static constexpr guid iid = parse_guid("E4D74F07-7F4A-490C-AA0D-367A63C35390");
    virtual hresult Size(std::uint64_t* size) noexcept = 0;
    virtual hresult Position(std::uint64_t* position) noexcept = 0;
    virtual hresult Seek(std::uint64_t position) noexcept = 0;
    // Reads up to `count` bytes at the position and moves past them; *read is 0 at the end.
    virtual hresult Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept = 0;
    virtual hresult CanRead(bool* value) noexcept = 0;

protected:
    ~IRandomAccessStream() = default;
};

// A stream that knows the name of what it reads (a file's name), which a player may show where the
// media has no title of its own.
struct INamedStream : virtual IInspectable {
    static constexpr guid iid = parse_guid("86BA6C21-FDFD-41B2-94F3-591C3830DF6A");
    virtual hresult Name(hstring* name) noexcept = 0;
    // Where the file lies, for finding what belongs beside it (a subtitle file of the same name).
    virtual hresult Path(hstring* path) noexcept = 0;

protected:
    ~INamedStream() = default;
};

}  // namespace platform::storage
