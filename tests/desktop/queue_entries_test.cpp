#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/desktop/queue_entries.h"

namespace {

namespace fs = std::filesystem;
using platform::desktop::natural_less;
using platform::desktop::queue_entries;

struct scratch_folder {
    fs::path path = fs::temp_directory_path() / ("queue-entries-" + std::to_string(::getpid()));
    scratch_folder() { fs::create_directories(path); }
    ~scratch_folder() { fs::remove_all(path); }
    std::string file(std::string const& name, std::string const& text = "") const {
        fs::create_directories((path / name).parent_path());
        std::ofstream{path / name, std::ios::binary} << text;
        return (path / name).string();
    }
};

TEST(DesktopQueueEntries, NamesSortAsPeopleCount) {
    std::vector<std::string> names{"ep10.mkv", "Ep2.mkv", "ep1.mkv", "ep02.mkv", "b.mkv", "A.mkv", "ep1b.mkv", "ep"};
    std::sort(names.begin(), names.end(), [](auto const& a, auto const& b) { return natural_less(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"A.mkv", "b.mkv", "ep", "ep1.mkv", "ep1b.mkv", "Ep2.mkv", "ep02.mkv",
                                               "ep10.mkv"}));
    EXPECT_FALSE(natural_less("ep2", "ep2"));
    EXPECT_TRUE(natural_less("ep9", "ep10"));
    EXPECT_FALSE(natural_less("ep10", "ep9"));
}

// A folder is its media files, not its other files, hidden files or subfolders.
TEST(DesktopQueueEntries, AFolderIsItsMediaFilesInNaturalOrder) {
    scratch_folder folder;
    for (auto name : {"ep10.mp4", "ep2.MKV", "ep1.webm", "notes.txt", "cover.jpg", ".hidden.mp4", "song.flac"})
        folder.file(std::string{"season/"} + name);
    folder.file("season/extras/ep3.mp4");
    auto season = (folder.path / "season").string();
    auto found = queue_entries(season);
    EXPECT_EQ(found.entries, (std::vector<std::string>{season + "/ep1.webm", season + "/ep2.MKV", season + "/ep10.mp4",
                                                       season + "/song.flac"}));
    EXPECT_TRUE(found.broken.empty());
    EXPECT_EQ(queue_entries("file://" + season).entries, found.entries);
    EXPECT_TRUE(queue_entries(folder.file("empty/.keep")).entries == std::vector<std::string>{folder.path.string() +
                                                                                             "/empty/.keep"});
    EXPECT_TRUE(queue_entries((folder.path / "empty").string()).entries.empty());
}

// A playlist's entries: relative ones against its folder, addresses as written; comments and
// blank lines skipped, broken lines told.
TEST(DesktopQueueEntries, APlaylistIsItsEntries) {
    scratch_folder folder;
    auto a = folder.file("lists/a.mp4"), b = folder.file("music/b.mp3"), c = folder.file("c d.ogg");
    std::string base = folder.path.string();
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> entries, broken;
    };
    for (auto const& [name, text, entries, broken] : std::vector<Case>{
             {"list.m3u",
              "#EXTM3U\n#EXTINF:10,A\na.mp4\n\n   \n../music/b.mp3\r\nhttps://example.com/live.m3u8\nmissing.mp4\n" + c +
                  "\nfile://" + base + "/c%20d.ogg\n",
              {a, b, "https://example.com/live.m3u8", c, c},
              {"missing.mp4"}},
             {"list.m3u8", "\xEF\xBB\xBF#EXTM3U\na.mp4\nbad\x01line\n\xff\xfe\n", {a}, {"bad\x01line", "\xff\xfe"}},
             {"list.pls",
              "[playlist]\nFile1=a.mp4\nTitle1=A\nLength1=-1\nFile2=http://radio.example/stream\n; note\n"
              "NumberOfEntries=2\nVersion=2\nnonsense\nFile3=gone.mp4\n",
              {a, "http://radio.example/stream"},
              {"nonsense", "gone.mp4"}},
             {"LIST.M3U", "", {}, {}},
         }) {
        auto found = queue_entries(folder.file(std::string{"lists/"} + name, text));
        EXPECT_EQ(found.entries, entries) << name;
        EXPECT_EQ(found.broken, broken) << name;
    }
}

// An HLS playlist opens as media, as typed; so do other files and addresses.
TEST(DesktopQueueEntries, AnythingElseIsItself) {
    scratch_folder folder;
    auto hls = folder.file("live/index.m3u8", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\nseg0.ts\n");
    auto clip = folder.file("clip.mp4");
    for (std::string const& address : {hls, clip, std::string{"https://example.com/list.m3u"},
                                      std::string{"rtsp://camera.local/stream"}, folder.path.string() + "/none.m3u"}) {
        auto found = queue_entries(address);
        EXPECT_EQ(found.entries, std::vector<std::string>{address}) << address;
        EXPECT_TRUE(found.broken.empty()) << address;
    }
}

}  // namespace
