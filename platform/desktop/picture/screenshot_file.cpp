/*
 * Names a screenshot after its media and playback time, finds or makes a folder for it, and writes
 * it to a file that did not exist before. write_new_file() leaves the contents to a callback that
 * gets the descriptor, then closes the descriptor itself. When no folder can be made or the file
 * cannot be written, a file_failure is thrown.
 */
#include "platform/desktop/picture/screenshot_file.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::desktop {

namespace {

// Bytes of the media's part of a name: file systems take 255 a name, and the time, a number and
// the extension come after it.
constexpr std::size_t longest_media_part = 200;

std::string file_safe(std::string text) {
    for (char& c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    // Leading dots go, as they would hide the file; a media name of dots alone becomes empty, and
    // the fallback is used.
    std::size_t dots = text.find_first_not_of('.');
    text.erase(0, dots == std::string::npos ? text.size() : dots);
    if (text.size() > longest_media_part) {
        std::size_t cut = longest_media_part;
        // Not inside a character: UTF-8's continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

}  // namespace

std::string screenshot_name(std::string const& media, std::int64_t microseconds, std::string const& fallback) {
    std::string named = file_safe(media);
    if (named.empty()) named = file_safe(fallback);
    // A negative time counts as zero. 3,723,045,000 microseconds are 3,723,045 ms, which gives
    // 1:02:03.045.
    long long ms = std::max<std::int64_t>(microseconds, 0) / 1000;
    char time[48];
    std::snprintf(time, sizeof time, " %lld:%02lld:%02lld.%03lld.png", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return named + time;
}

std::filesystem::path screenshot_folder() {
    char const* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    std::filesystem::path folder =
        pictures && *pictures ? std::filesystem::path{pictures} : std::filesystem::path{g_get_home_dir()} / "Pictures";
    std::error_code failed;
    std::filesystem::create_directories(folder / "Screenshots", failed);
    if (!failed) return folder / "Screenshots";
    // The pictures folder itself will do when Screenshots cannot be made; if that fails too, the
    // first error is the one thrown.
    std::error_code also;
    std::filesystem::create_directories(folder, also);
    if (!also) return folder;
    throw file_failure{failed.value(), folder / "Screenshots"};
}

std::filesystem::path write_new_file(std::filesystem::path const& folder, std::string const& name,
                                     std::function<bool(int)> const& write) {
    std::string stem = name, extension;
    // The last dot splits the name, so "clip 0:00:05.120.png" is followed by "clip 0:00:05.120
    // (2).png".
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    for (int number = 1;; ++number) {
        std::filesystem::path path =
            folder / (number == 1 ? name : stem + " (" + std::to_string(number) + ")" + extension);
        // O_EXCL: made here, or taken by someone else, never opened over.
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name leads to another try, up to number 10000; other errors end the search
        // at once.
        if (descriptor < 0 && errno == EEXIST && number < 10000) continue;
        if (descriptor < 0) throw file_failure{errno, path};
        // Cleared, so that a failed write that sets no errno is reported as EIO and not by an
        // older value.
        errno = 0;
        bool written = write(descriptor);
        int reason = written ? 0 : (errno ? errno : EIO);
        // A write error can first show at close; a reason already found is kept.
        if (::close(descriptor) != 0 && written) {
            written = false;
            reason = errno;
        }
        if (written) return path;
        ::unlink(path.c_str());
        throw file_failure{reason, path};
    }
}

}  // namespace platform::desktop
