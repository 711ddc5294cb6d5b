/*
 * Checks the two halves of saving a screenshot: making a file name from the media's name and the
 * time, and writing a file under that name without replacing another. The naming cases are plain
 * text in and out. The writing tests share a fixture with a temporary folder; they pass a callback
 * that gets a file descriptor, then look at the returned path or the file_failure thrown, and at
 * what the folder holds.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/desktop/picture/screenshot_file.h"

namespace platform::desktop {
namespace {

// The time is in microseconds, cut to milliseconds in the name: 62'345'678 gives "0:01:02.345".
// The media is a std::string so that it can hold a nul byte.
struct naming_case {
    char const* what;
    std::string media;
    std::int64_t time;
    std::string name;
};

// GoogleTest finds this by the argument's namespace and prints the label instead of the raw bytes
// of the struct.
void PrintTo(naming_case const& c, std::ostream* out) { *out << c.what; }

// An empty fixture that carries the parameter. Its cases run as Cases/ScreenshotName, apart from
// the plain ScreenshotName test below.
class ScreenshotName : public ::testing::TestWithParam<naming_case> {};

TEST_P(ScreenshotName, IsTheMediaAndTheTimeInAFileSystemsTerms) {
    auto const& c = GetParam();
    // "Screenshot" is the fallback for a media name of which nothing is left, such as "" or "...".
    EXPECT_EQ(screenshot_name(c.media, c.time, "Screenshot"), c.name);
}

// The hours case needs the LL: 11,107 seconds in microseconds is more than a 32-bit int holds. A
// slash, control character or nul each becomes one underscore, and leading dots are dropped.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotName,
                         ::testing::Values(naming_case{"media and time", "Holiday", 62'345'678,
                                                       "Holiday 0:01:02.345.png"},
                                           naming_case{"hours", "Film", (3 * 3600 + 5 * 60 + 7) * 1'000'000LL + 9'000,
                                                       "Film 3:05:07.009.png"},
                                           naming_case{"start", "Film", 0, "Film 0:00:00.000.png"},
                                           naming_case{"slashes and control characters", "AC/DC\tlive\n", 1'000'000,
                                                       "AC_DC_live_ 0:00:01.000.png"},
                                           naming_case{"nul", std::string{"a\0b", 3}, 0, "a_b 0:00:00.000.png"},
                                           naming_case{"no hidden file", "..hidden", 0, "hidden 0:00:00.000.png"},
                                           naming_case{"no name", "", 2'000, "Screenshot 0:00:00.002.png"},
                                           naming_case{"only dots", "...", 0, "Screenshot 0:00:00.000.png"},
                                           naming_case{"letters kept", "Ünïcødé ✓", 0, "Ünïcødé ✓ 0:00:00.000.png"}),
                         [](auto const& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, so "media and time" becomes "media_and_time".
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A long name is cut at a whole character, short enough for a file system's 255 bytes.
TEST(ScreenshotName, LongNamesAreCutAtAWholeCharacter) {
    std::string media;
    for (int i = 0; i < 150; ++i) media += "é";  // two bytes each
    media = "x" + media;                         // so that the cut falls inside one
    std::string name = screenshot_name(media, 0, "Screenshot");
    EXPECT_LE(name.size(), 255u - 8);  // room for " (9999)"
    EXPECT_TRUE(g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) << name;
    // Only the media's part is shortened; the time and extension, 16 bytes, stay whole.
    EXPECT_EQ(name.substr(name.size() - 16), " 0:00:00.000.png");
}

class NewFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("screenshot-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Returns the path really used, which can differ from the name asked for. A short write counts
    // as a failure. The "::" is needed because this member hides the system's write.
    std::filesystem::path write(std::string const& name, std::string const& bytes) {
        return write_new_file(folder, name, [&](int descriptor) {
            return ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        });
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(std::filesystem::path const& path) {
        std::ifstream in{path, std::ios::binary};
        return {std::istreambuf_iterator<char>{in}, {}};
    }
    std::filesystem::path folder;
};

// What is there stays as it was: the next screenshot of the same name takes a number.
TEST_F(NewFile, NeverWritesOverAFileThatIsThere) {
    EXPECT_EQ(write("Film 0:00:01.000.png", "one"), folder / "Film 0:00:01.000.png");
    // The number goes before the extension, so the file keeps its type, and counting starts at 2.
    EXPECT_EQ(write("Film 0:00:01.000.png", "two"), folder / "Film 0:00:01.000 (2).png");
    EXPECT_EQ(write("Film 0:00:01.000.png", "three"), folder / "Film 0:00:01.000 (3).png");
    EXPECT_EQ(read(folder / "Film 0:00:01.000.png"), "one");
    EXPECT_EQ(read(folder / "Film 0:00:01.000 (2).png"), "two");
    EXPECT_EQ(read(folder / "Film 0:00:01.000 (3).png"), "three");
}

// A write that fails leaves no half file behind, and says why with the path.
TEST_F(NewFile, AFailedWriteLeavesNothingAndSaysWhy) {
    try {
        write_new_file(folder, "full.png", [](int) {
            // The callback can only say that it failed; the reason travels in errno, as after a
            // real write.
            errno = ENOSPC;
            return false;
        });
        ADD_FAILURE() << "the failed write was not raised";
    } catch (file_failure const& failure) {
        EXPECT_EQ(failure.code().value(), ENOSPC);
        EXPECT_EQ(failure.path, folder / "full.png");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(NewFile, AFolderThatCannotBeWrittenIsNamed) {
    // Root is not held back by permission bits, so the write would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    ::chmod(folder.c_str(), 0500);
    // Mode 0500 lets the folder be read and entered, but no file be created in it.
    try {
        write("shot.png", "bytes");
        ADD_FAILURE() << "the refused write was not raised";
    } catch (file_failure const& failure) {
        EXPECT_EQ(failure.code().value(), EACCES);
        EXPECT_EQ(failure.path, folder / "shot.png");
    }
    ::chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace platform::desktop
