#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quillmark {

// Buffers for the bytes of pictures, kept for the next picture of the same size when a picture lets go
// of its buffer. A fresh allocation of megabytes for every picture is mapped afresh by the kernel, page
// by page, or, once the C library keeps such blocks itself, leaves them scattered over its arenas.
// Samples hold the pool they take from (shared), so a buffer may come back after its converter went.
// Buffers are taken on the decoding thread or on the thread that first asks a sample for its bytes,
// and given back on whichever thread releases a sample last: its calls lock.
class picture_pool {
public:
    // A buffer of `size` bytes and a little more (converters may write past the last row), of a size
    // given back before when there is one.
    std::unique_ptr<std::uint8_t[]> take(std::size_t size);
    // Keeps the buffer of `size` bytes for the next picture of that size, while few are kept.
    void give_back(std::unique_ptr<std::uint8_t[]> buffer, std::size_t size) noexcept;

    // How many buffers wait to be taken.
    std::size_t kept() const;

private:
    static constexpr std::size_t most_kept = 4;
    mutable std::mutex mutex_;
    std::size_t size_ = 0;  // of the buffers kept
    std::vector<std::unique_ptr<std::uint8_t[]>> kept_;
};

// What converters may write past a buffer's last byte with their wide stores.
inline constexpr std::size_t write_slack = 64;

}  // namespace quillmark
