/*
 * Checks that picker type filters turn into suffixes or the every-file flag, and that the start
 * folder for a picker location is a directory that exists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/host/file_chooser.h"

namespace {

using namespace platform;

TEST(DesktopFileChooser, TypeFiltersBecomeSuffixesAndTheStarEveryFile) {
    auto every = desktop::filter_for({foundation::hstring{u"*"}});
    EXPECT_TRUE(every.everyFile);
    auto some = desktop::filter_for({foundation::hstring{u".mp4"}, foundation::hstring{u".WebM"}});
    EXPECT_FALSE(some.everyFile);
    // One suffix for each filter; their spelling is not checked.
    EXPECT_EQ(some.suffixes.size(), 2u);
}

TEST(DesktopFileChooser, TheVideosLocationStartsInTheVideosFolderOrAtHome) {
    auto videos = desktop::start_folder(storage::PickerLocationId::VideosLibrary);
    EXPECT_TRUE(std::filesystem::is_directory(videos)) << videos;
    auto unspecified = desktop::start_folder(storage::PickerLocationId::Unspecified);
    // A location that names no folder must still give one.
    EXPECT_TRUE(std::filesystem::is_directory(unspecified)) << unspecified;
}

}  // namespace
