// The covers MPRIS names by their address: files in the cache folder, written once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/desktop/session/cover_cache.h"

namespace {

namespace fs = std::filesystem;
using platform::desktop::cover_cache;
using platform::media::CoverFormat;
using platform::media::media_cover;

struct cache_folder {
    fs::path path = fs::temp_directory_path() / ("player-covers-" + std::to_string(::getpid()));
    ~cache_folder() { fs::remove_all(path); }
};

media_cover cover(CoverFormat format, std::string const& bytes) {
    return {{format, 1, 1}, {bytes.begin(), bytes.end()}};
}

std::string read(fs::path const& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

fs::path file_of(std::string const& uri) {
    std::string const scheme = "file://";
    EXPECT_EQ(uri.compare(0, scheme.size(), scheme), 0) << uri;
    return uri.substr(std::min(uri.size(), scheme.size()));
}

TEST(DesktopCoverCache, WritesACoverOnceUnderTheNameOfItsBytes) {
    cache_folder folder;
    cover_cache cache{folder.path / "covers"};
    std::string uri = cache.uri_of(cover(CoverFormat::Jpeg, "\xFF\xD8\xFF one"));
    fs::path file = file_of(uri);
    EXPECT_EQ(file.parent_path(), folder.path / "covers");
    EXPECT_EQ(file.extension(), ".jpg");
    EXPECT_EQ(file.stem().string().size(), 64u) << "a SHA-256 in hexadecimal";
    EXPECT_EQ(read(file), "\xFF\xD8\xFF one");
    // Asked again, the file that is there stands: it is not written again.
    { std::ofstream{file, std::ios::trunc} << "kept"; }
    EXPECT_EQ(cache.uri_of(cover(CoverFormat::Jpeg, "\xFF\xD8\xFF one")), uri);
    EXPECT_EQ(read(file), "kept");
    // Other bytes, another file; a PNG by its kind.
    fs::path other = file_of(cache.uri_of(cover(CoverFormat::Png, "\x89PNG two")));
    EXPECT_NE(other.stem(), file.stem());
    EXPECT_EQ(other.extension(), ".png");
    EXPECT_EQ(read(other), "\x89PNG two");
    // Nothing half-written is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.path / "covers"}, fs::directory_iterator{}), 2);
}

TEST(DesktopCoverCache, WithoutAFolderToWriteToThereIsNoAddress) {
    cache_folder folder;
    fs::create_directories(folder.path);
    { std::ofstream{folder.path / "a file"} << "in the way"; }
    EXPECT_EQ(cover_cache{folder.path / "a file" / "covers"}.uri_of(cover(CoverFormat::Png, "\x89PNG")), "");
    EXPECT_EQ(cover_cache{folder.path}.uri_of(cover(CoverFormat::Png, "")), "") << "no bytes, no cover";
}

TEST(DesktopCoverCache, LivesUnderTheCacheHome) {
    char const* before = std::getenv("XDG_CACHE_HOME");
    std::string saved = before ? before : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "/var/tmp/cache-home", 1);
    EXPECT_EQ(cover_cache::default_folder(), "/var/tmp/cache-home/tavolinquester/covers");
    ::setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the base directory rules say
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(cover_cache::default_folder(), "/home/someone/.cache/tavolinquester/covers");
    if (before)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
