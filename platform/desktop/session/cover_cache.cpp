#include "platform/desktop/session/cover_cache.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

namespace {

std::string hash_of(std::vector<std::uint8_t> const& bytes) {
    gchar_ptr hash{g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size())};
    return hash.get() ? hash.get() : "";
}

// The stream is closed before it is tested: buffered bytes may reach the disk only then, and a
// failure to open, write or flush all shows in the state returned.
bool write_whole(std::filesystem::path const& file, std::vector<std::uint8_t> const& bytes) {
    std::ofstream out{file, std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

cover_cache::cover_cache(std::filesystem::path folder) : folder_{std::move(folder)} {}

std::filesystem::path cover_cache::default_folder() {
    char const* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base;
    // A relative folder is ignored, as the base directory rules say.
    if (cache && *cache && std::filesystem::path{cache}.is_absolute()) {
        base = cache;
    } else {
        // An empty HOME counts as unset, which gives /tmp/.cache as the base.
        char const* home = std::getenv("HOME");
        base = std::filesystem::path{home && *home ? home : "/tmp"} / ".cache";
    }
    return base / "tavolinquester" / "covers";
}

std::string cover_cache::uri_of(media::media_cover const& cover) const {
    if (cover.bytes.empty()) return {};
    std::string hash = hash_of(cover.bytes);
    if (hash.empty()) return {};
    std::filesystem::path file = folder_ / (hash + (cover.info.format == media::CoverFormat::Png ? ".png" : ".jpg"));
    std::error_code error;
    // The name says what the file holds: one that is there holds this cover.
    if (!std::filesystem::is_regular_file(file, error)) {
        std::filesystem::create_directories(folder_, error);
        if (error) return {};
        std::filesystem::path part = file;
        // The process id keeps two processes that store the same cover from writing into one part
        // file.
        part += ".part-" + std::to_string(::getpid());
        if (!write_whole(part, cover.bytes)) {
            std::filesystem::remove(part, error);
            return {};
        }
        std::filesystem::rename(part, file, error);
        if (error) {
            std::filesystem::remove(part, error);
            return {};
        }
    }
    // g_filename_to_uri takes absolute paths only, so a relative folder is resolved here.
    gchar_ptr uri{g_filename_to_uri(std::filesystem::absolute(file, error).c_str(), nullptr, nullptr)};
    return uri.get() ? uri.get() : "";
}

}  // namespace platform::desktop
