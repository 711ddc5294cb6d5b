#pragma once

#include <filesystem>

#include "platform/storage/random_access_stream.h"

namespace platform::storage {

enum class FileAccessMode : std::int32_t { Read = 0, ReadWrite = 1 };

// A file of the local file system.
class StorageFile : public runtime_class<StorageFile> {
public:
    static constexpr guid iid = parse_guid("5F9CC3BF-ADB3-417F-9BA9-0E72D19B9EEE");
    static constexpr std::u16string_view class_name = u"Windows.Storage.StorageFile";

    hstring const& Path() const noexcept { return path_; }
    hstring Name() const;

    // Opens the file; the operation fails with the error of a file that cannot be read (missing, not
    // permitted, a folder). Only reading is offered.
    com_ptr<AsyncOperation<com_ptr<IRandomAccessStream>>> OpenAsync(FileAccessMode mode);

    // The stream over a file, opened on the calling thread.
    static com_ptr<IRandomAccessStream> open_for_reading(std::filesystem::path const& path);

protected:
    explicit StorageFile(std::filesystem::path path);

private:
    std::filesystem::path file_;
    hstring path_;
};

// The platform error for an errno value met on a path: a code and one sentence.
hresult_error file_error(int error_number, std::filesystem::path const& path);

}  // namespace platform::storage
