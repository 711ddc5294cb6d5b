/*
 * Opens local files for reading and wraps them as streams. OpenAsync() checks the mode,
 * open_for_reading() opens the descriptor and turns folders away, and the resulting stream owns
 * the descriptor until it is destroyed. System errors become an hresult_error in file_error(); the
 * stream's noexcept methods turn that into a code, while OpenAsync() puts it into the operation.
 */
#include "platform/storage/storage_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/translation.h"

namespace platform::storage {

namespace {

// A read-only stream over an open file descriptor; its position is its own, reads use pread.
class file_stream : public runtime_class<file_stream, object_base, IRandomAccessStream, INamedStream> {
public:
    static constexpr std::u16string_view class_name = u"Windows.Storage.Streams.FileRandomAccessStream";

    hresult Size(std::uint64_t* size) noexcept override {
        if (!size) return E_POINTER;
        // Asked afresh on each call, so a file that is still growing reports its current size.
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return error_code(errno);
        *size = static_cast<std::uint64_t>(info.st_size);
        return S_OK;
    }
    hresult Position(std::uint64_t* position) noexcept override {
        if (!position) return E_POINTER;
        std::lock_guard lock{mutex_};
        *position = position_;
        return S_OK;
    }
    hresult Seek(std::uint64_t position) noexcept override {
        std::lock_guard lock{mutex_};
        // A position past the end is not refused: in a file of 100 bytes, Seek(150) succeeds and
        // the next Read gives 0 bytes.
        position_ = position;
        return S_OK;
    }
    hresult Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept override {
        if (!read || (!buffer && count)) return E_POINTER;
        // Held across the read and the move, so two threads reading at once get successive ranges
        // instead of the same bytes twice.
        std::lock_guard lock{mutex_};
        ssize_t got;
        do {
            // A signal can interrupt the call before it has read anything; that is no failure, so
            // it is tried again.
            got = ::pread(fd_, buffer, count, static_cast<off_t>(position_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return error_code(errno);
        // Moves by what was read, not by what was asked: at 90 of 100 bytes, a request for 64
        // gives 10 and leaves the position at 100.
        position_ += static_cast<std::uint64_t>(got);
        *read = static_cast<std::uint32_t>(got);
        return S_OK;
    }
    hresult CanRead(bool* value) noexcept override {
        if (!value) return E_POINTER;
        *value = true;
        return S_OK;
    }
    hresult Name(hstring* name) noexcept override {
        if (!name) return E_POINTER;
        // Building the string can throw, and an exception leaving a noexcept method would end the
        // program.
        try {
            *name = hstring::from_utf8(path_.filename().string());
            return S_OK;
        } catch (...) {
            return to_hresult();
        }
    }

    hresult Path(hstring* path) noexcept override {
        if (!path) return E_POINTER;
        try {
            *path = hstring::from_utf8(path_.string());
            return S_OK;
        } catch (...) {
            return to_hresult();
        }
    }

protected:
    file_stream(int fd, std::filesystem::path path) : fd_{fd}, path_{std::move(path)} {}
    ~file_stream() override { ::close(fd_); }

private:
    hresult error_code(int error_number) noexcept {
        try {
            // Thrown only to be caught below, so that one handler covers both the file error and a
            // failure while building its message.
            throw file_error(error_number, path_);
        } catch (...) {
            return to_hresult();
        }
    }

    int fd_;
    std::filesystem::path path_;
    std::mutex mutex_;
    std::uint64_t position_ = 0;
};

}  // namespace

hresult_error file_error(int error_number, std::filesystem::path const& path) {
    using foundation::translated_with;
    std::string const where = path.string();
    switch (error_number) {
    case ENOENT:
    // Some part of the path is not a folder, so nothing can exist beneath it: the same answer as
    // for a missing file.
    case ENOTDIR:
        return hresult_error{E_FILE_NOT_FOUND,
                             hstring::from_utf8(translated_with("The file could not be found. (%s)", {where}))};
    case EACCES:
    case EPERM:
        return hresult_error{E_ACCESSDENIED, hstring::from_utf8(translated_with(
                                                 "The file cannot be read: permission denied. (%s)", {where}))};
    case EISDIR:
        return hresult_error{E_INVALIDARG,
                             hstring::from_utf8(translated_with("This is a folder, not a file. (%s)", {where}))};
    default:
        // strerror speaks the user's language already.
        return hresult_error{E_FAIL, hstring::from_utf8(translated_with("The file could not be read: %s. (%s)",
                                                                        {std::strerror(error_number), where}))};
    }
}

// The path text is made from file_, as the parameter has been moved from; file_ must therefore be
// initialised first.
StorageFile::StorageFile(std::filesystem::path path)
    : file_{std::move(path)}, path_{hstring::from_utf8(file_.string())} {}

hstring StorageFile::Name() const { return hstring::from_utf8(file_.filename().string()); }

com_ptr<IRandomAccessStream> StorageFile::open_for_reading(std::filesystem::path const& path) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw file_error(errno, path);
    struct stat info {};
    // Opening a folder read-only succeeds, so without this check the error would appear only at
    // the first read.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // Taken before close(), which may overwrite errno. As info starts zeroed, a failed fstat
        // does not look like a folder and its errno is used.
        int error_number = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw file_error(error_number, path);
    }
    return make<file_stream>(fd, path);
}

com_ptr<AsyncOperation<com_ptr<IRandomAccessStream>>> StorageFile::OpenAsync(FileAccessMode mode) {
    // A wrong mode throws from the call itself, whereas a file that cannot be opened is reported
    // through the operation.
    if (mode != FileAccessMode::Read)
        throw hresult_invalid_argument{
            hstring::from_utf8(foundation::translated("Files can only be opened for reading."))};
    auto operation = make<AsyncOperation<com_ptr<IRandomAccessStream>>>();
    // Opening a local file does not wait on anything slow; the operation still finishes through the
    // UI queue, so the caller's continuation runs after the call that started it has returned.
    try {
        operation->complete(open_for_reading(file_));
    } catch (hresult_error const& error) {
        operation->fail(error);
    }
    return operation;
}

}  // namespace platform::storage
