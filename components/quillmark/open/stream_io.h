#pragma once

#include <cstdint>

#include "platform/storage/random_access_stream.h"

struct AVIOContext;

namespace quillmark {

using namespace platform::foundation;
using platform::storage::IRandomAccessStream;

class interrupt_state;

// libav's view of a platform stream: an AVIOContext whose reads and seeks go to the stream. It is used
// by one thread at a time: the creating thread while the media opens, the source's reading thread
// afterwards.
class stream_io {
public:
    stream_io(com_ptr<IRandomAccessStream> stream, interrupt_state& interrupt);
    stream_io(stream_io const&) = delete;
    stream_io& operator=(stream_io const&) = delete;
    ~stream_io();

    AVIOContext* context() const noexcept { return context_; }

private:
    static int read(void* self, std::uint8_t* buffer, int size) noexcept;
    static std::int64_t seek(void* self, std::int64_t offset, int whence) noexcept;

    com_ptr<IRandomAccessStream> stream_;
    interrupt_state& interrupt_;
    AVIOContext* context_ = nullptr;
    std::uint64_t position_ = 0;
};

}  // namespace quillmark
