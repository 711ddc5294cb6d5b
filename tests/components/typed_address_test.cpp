#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "components/quillmark/open/typed_address.h"

// How a typed or pasted text is read as an address: what libav opens, what messages name.
namespace {

using quillmark::read_typed_address;

// Works in a folder of its own for as long as it lives; the working directory and the folder are put
// back however the test ends.
class scratch_directory {
public:
    explicit scratch_directory(std::filesystem::path const& path) : path_{path} {
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    scratch_directory(scratch_directory const&) = delete;
    scratch_directory& operator=(scratch_directory const&) = delete;
    ~scratch_directory() {
        std::error_code ignored;
        std::filesystem::current_path(working_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path const working_ = std::filesystem::current_path();
    std::filesystem::path const path_;
};

TEST(QuillmarkTypedAddress, ReadsWhatPeopleTypeAndPaste) {
    // A file named like a server and a path, beside the tests: it is that file.
    scratch_directory here{std::filesystem::temp_directory_path() / ("typed-" + std::to_string(::getpid()))};
    std::filesystem::create_directories("example.org");
    std::ofstream{"example.org/clip.mp4"} << "";

    struct Case {
        char const* typed;
        char const* address;
        char const* subject;
        bool network;
        char const* guessed_from;
    };
    for (auto const& [typed, address, subject, network, guessed_from] : std::vector<Case>{
             {"/srv/media/clip.mp4", "/srv/media/clip.mp4", "/srv/media/clip.mp4", false, ""},
             {"  /srv/media/clip.mp4\n", "/srv/media/clip.mp4", "/srv/media/clip.mp4", false, ""},
             {"\"/srv/my media/clip.mp4\"", "/srv/my media/clip.mp4", "/srv/my media/clip.mp4", false, ""},
             {" '/srv/clip.mp4' ", "/srv/clip.mp4", "/srv/clip.mp4", false, ""},
             {"file:///srv/my%20media/clip%2B1.mp4", "/srv/my media/clip+1.mp4", "/srv/my media/clip+1.mp4", false, ""},
             {"FILE://localhost/srv/clip.mp4", "/srv/clip.mp4", "/srv/clip.mp4", false, ""},
             {"file:/srv/clip.mp4", "/srv/clip.mp4", "/srv/clip.mp4", false, ""},
             {"file:///srv/100%.mp4", "/srv/100%.mp4", "/srv/100%.mp4", false, ""},
             {"a:b.mp4", "file:a:b.mp4", "a:b.mp4", false, ""},  // a file: one letter is no scheme
             {"http://example.com/live.m3u8", "http://example.com/live.m3u8", "example.com", true, ""},
             {" https://user@example.com:8443/a?b#c ", "https://user@example.com:8443/a?b#c", "example.com:8443", true,
              ""},
             {"rtsp://192.168.1.20/stream", "rtsp://192.168.1.20/stream", "192.168.1.20", true, ""},
             {"example.com/live.m3u8", "https://example.com/live.m3u8", "example.com", true, "example.com/live.m3u8"},
             {"localhost:8080/clip.mp4", "https://localhost:8080/clip.mp4", "localhost:8080", true,
              "localhost:8080/clip.mp4"},
             {"example.org/clip.mp4", "example.org/clip.mp4", "example.org/clip.mp4", false, ""},  // it is here
             {"clip.mp4", "clip.mp4", "clip.mp4", false, ""},
             {"films/clip.mp4", "films/clip.mp4", "films/clip.mp4", false, ""},
             {"my:clip.mp4", "my:clip.mp4", "", false, ""},  // a scheme libav may not know: its message says so
             {"   ", "", "", false, ""},
             {"\"\"", "", "", false, ""},
         }) {
        SCOPED_TRACE(typed);
        auto read = read_typed_address(typed);
        EXPECT_EQ(read.address, address);
        EXPECT_EQ(read.subject, subject);
        EXPECT_EQ(read.network, network);
        EXPECT_EQ(read.guessed_from, guessed_from);
    }
}

}  // namespace
