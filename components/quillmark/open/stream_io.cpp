#include "components/quillmark/open/stream_io.h"

#include <cerrno>
#include <new>

#include "components/quillmark/libav/libav.h"
#include "components/quillmark/open/interrupt.h"

namespace quillmark {

namespace {

constexpr int buffer_size = 64 * 1024;

// A failing stream leaves its details as the thread's error information; libav only carries a code,
// so the details are dropped here rather than left for an unrelated caller to find.
int stream_failure() noexcept {
    (void)GetRestrictedErrorInfo();
    return AVERROR(EIO);
}

}  // namespace

stream_io::stream_io(com_ptr<IRandomAccessStream> stream, interrupt_state& interrupt)
    : stream_{std::move(stream)}, interrupt_{interrupt} {
    check_hresult(stream_->Position(&position_));
    auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
    if (!buffer) throw std::bad_alloc{};
    context_ = avio_alloc_context(buffer, buffer_size, 0, this, &stream_io::read, nullptr, &stream_io::seek);
    if (!context_) {
        av_free(buffer);
        throw std::bad_alloc{};
    }
}

stream_io::~stream_io() {
    if (context_) av_freep(&context_->buffer);  // libav may have replaced the buffer it was given
    avio_context_free(&context_);
}

int stream_io::read(void* self, std::uint8_t* buffer, int size) noexcept {
    auto& io = *static_cast<stream_io*>(self);
    if (io.interrupt_.interrupted()) return AVERROR_EXIT;
    if (size <= 0) return 0;
    std::uint32_t got = 0;
    if (failed(io.stream_->Read(buffer, static_cast<std::uint32_t>(size), &got))) return stream_failure();
    if (got == 0) return AVERROR_EOF;  // never 0: libav would ask again forever
    io.position_ += got;
    return static_cast<int>(got);
}

std::int64_t stream_io::seek(void* self, std::int64_t offset, int whence) noexcept {
    auto& io = *static_cast<stream_io*>(self);
    std::uint64_t size = 0;
    bool size_known = succeeded(io.stream_->Size(&size));
    if (!size_known) (void)GetRestrictedErrorInfo();
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size_known ? static_cast<std::int64_t>(size) : AVERROR(ENOSYS);
        case SEEK_SET: break;
        case SEEK_CUR: offset += static_cast<std::int64_t>(io.position_); break;
        case SEEK_END:
            if (!size_known) return AVERROR(ENOSYS);
            offset += static_cast<std::int64_t>(size);
            break;
        default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    if (failed(io.stream_->Seek(static_cast<std::uint64_t>(offset)))) return stream_failure();
    io.position_ = static_cast<std::uint64_t>(offset);
    return offset;
}

}  // namespace quillmark
