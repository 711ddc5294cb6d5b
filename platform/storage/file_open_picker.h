#pragma once

#include "platform/storage/storage_file.h"

namespace platform::storage {

enum class PickerViewMode : std::int32_t { List = 0, Thumbnail = 1 };

enum class PickerLocationId : std::int32_t {
    DocumentsLibrary = 0,
    ComputerFolder = 1,
    Desktop = 2,
    Downloads = 3,
    HomeGroup = 4,
    MusicLibrary = 5,
    PicturesLibrary = 6,
    VideosLibrary = 7,
    Objects3D = 8,
    Unspecified = 9,
};

class FileOpenPicker;

// What shows a picker: the desktop's file chooser, or a script in tests. It finishes the operation
// with the chosen file, with null when the user dismissed the picker, or with an error.
class picker_backend {
public:
    virtual ~picker_backend() = default;
    virtual void pick_single_file(FileOpenPicker const& picker,
                                  com_ptr<AsyncOperation<com_ptr<StorageFile>>> const& operation) = 0;
};

class FileOpenPicker : public runtime_class<FileOpenPicker> {
public:
    static constexpr guid iid = parse_guid("95417005-EDB9-4872-821D-8A29B622F206");
    static constexpr std::u16string_view class_name = u"Windows.Storage.Pickers.FileOpenPicker";

    PickerViewMode ViewMode() const noexcept { return viewMode_; }
    void ViewMode(PickerViewMode value) noexcept { viewMode_ = value; }
    PickerLocationId SuggestedStartLocation() const noexcept { return startLocation_; }
    void SuggestedStartLocation(PickerLocationId value) noexcept { startLocation_ = value; }
    // File types such as ".mp4", or "*" for every file.
    com_ptr<StringVector> const& FileTypeFilter() const noexcept { return fileTypeFilter_; }

    // Shows the picker; the operation finishes with the chosen file, or null when the picker was dismissed.
    com_ptr<AsyncOperation<com_ptr<StorageFile>>> PickSingleFileAsync();

    // A file that the picker answers with.
    static com_ptr<StorageFile> file_for(std::filesystem::path const& path);

protected:
    FileOpenPicker() : fileTypeFilter_{make<StringVector>()} {}

private:
    PickerViewMode viewMode_ = PickerViewMode::List;
    PickerLocationId startLocation_ = PickerLocationId::Unspecified;
    com_ptr<StringVector> fileTypeFilter_;
};

}  // namespace platform::storage
