#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/file_open_picker.h"

// What the file chooser makes of a FileOpenPicker's settings.
namespace platform::desktop {

// The folder the chooser starts in: the XDG folder of the suggested location (VideosLibrary: the
// videos folder), the home folder when the location has none or the folder does not exist.
std::filesystem::path start_folder(storage::PickerLocationId location);

// What a file type filter lets the user pick: "*" is every file; ".mp4" is a name ending in ".mp4",
// in any case. Other entries take nothing.
struct file_filter {
    bool everyFile = false;
    std::vector<std::string> suffixes;  // "mp4"; empty when every file is taken
};
file_filter filter_for(std::vector<foundation::hstring> const& fileTypes);

}  // namespace platform::desktop
