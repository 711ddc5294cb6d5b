#pragma once

#include <filesystem>
#include <string>

#include "platform/media/media_element.h"

namespace platform::desktop {

// Covers as files, for other programs that show them by their address (a desktop panel asks MPRIS
// for mpris:artUrl): each under the cache folder, $XDG_CACHE_HOME/tavolinquester/covers
// (~/.cache/... by default), named after its bytes' SHA-256 and its kind (.jpg, .png). A cover
// already there is not written again; a new one is written beside its name and renamed onto it, so
// a reader never finds half of one.
class cover_cache {
public:
    explicit cover_cache(std::filesystem::path folder = default_folder());

    static std::filesystem::path default_folder();
    std::filesystem::path const& folder() const noexcept { return folder_; }

    // The file:// URI of the cover's file, written now when it is not there yet; empty when it
    // cannot be written (a folder that cannot be made, a full disk).
    std::string uri_of(media::media_cover const& cover) const;

private:
    std::filesystem::path folder_;
};

}  // namespace platform::desktop
