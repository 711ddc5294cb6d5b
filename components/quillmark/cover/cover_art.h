#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "components/quillmark/libav/libav.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

using platform::media::CoverFormat;

// A cover as it is handed out: the encoded picture, whole, and what it decodes to.
struct cover_art {
    std::vector<std::uint8_t> bytes;
    CoverFormat format = CoverFormat::Jpeg;
    int width = 0;
    int height = 0;
};

// The JPEG or PNG picture in these bytes, once it was decoded to check it; none for other bytes, a
// picture that does not decode, or one larger than a cover needs to be.
std::optional<cover_art> checked_cover(std::vector<std::uint8_t> bytes);

// The media's cover: the picture attached inside it (FLAC's picture block, MP3's APIC frame, MP4's
// covr atom all come as a stream flagged as an attached picture), else, for a local file, a picture
// file beside it under a name players look for (cover, folder, front, album, albumart; .jpg, .jpeg
// or .png, in any case). None when neither is there or decodes.
std::optional<cover_art> find_cover(AVFormatContext* format, std::optional<std::filesystem::path> const& local_file);

}  // namespace quillmark
