#include "components/quillmark/cover/cover_art.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/foundation/text.h"

namespace quillmark {

namespace {

// A cover is shown at most the size of a window; shops sell covers up to 3000x3000 (9 MP). A
// picture beyond 16 MP (64 MiB once decoded to RGBA) is refused before its pixels are decoded:
// libavcodec checks the size in the header against `max_pixels`.
constexpr std::int64_t most_pixels = 4096 * 4096;
// Larger files are no covers; a JPEG of 16 MP at high quality is about 10 MiB.
constexpr std::uintmax_t largest_file = 32 * 1024 * 1024;
// A folder of thousands of files is not searched to its end for a cover.
constexpr int most_entries = 4096;

constexpr std::string_view cover_names[] = {"cover", "folder", "front", "album", "albumart"};
constexpr std::string_view cover_extensions[] = {".jpg", ".jpeg", ".png"};

std::optional<CoverFormat> format_of(std::vector<std::uint8_t> const& bytes) {
    static constexpr std::array<std::uint8_t, 3> jpeg{0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() > png.size() && std::equal(png.begin(), png.end(), bytes.begin())) return CoverFormat::Png;
    if (bytes.size() > jpeg.size() && std::equal(jpeg.begin(), jpeg.end(), bytes.begin())) return CoverFormat::Jpeg;
    return std::nullopt;
}

// The size the picture decodes to; none when it does not.
std::optional<std::pair<int, int>> decoded_size(std::vector<std::uint8_t> const& bytes, CoverFormat format) {
    AVCodec const* codec = avcodec_find_decoder(format == CoverFormat::Png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    if (!codec) return std::nullopt;
    codec_context_ptr context{avcodec_alloc_context3(codec)};
    if (!context) throw std::bad_alloc{};
    context->max_pixels = most_pixels;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return std::nullopt;
    packet_ptr packet = make_packet();
    if (av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) throw std::bad_alloc{};
    std::memcpy(packet->data, bytes.data(), bytes.size());
    if (avcodec_send_packet(context.get(), packet.get()) < 0) return std::nullopt;
    avcodec_send_packet(context.get(), nullptr);
    frame_ptr frame = make_frame();
    if (avcodec_receive_frame(context.get(), frame.get()) < 0) return std::nullopt;
    if (frame->width <= 0 || frame->height <= 0) return std::nullopt;
    return std::pair{frame->width, frame->height};
}

std::optional<cover_art> attached_cover(AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream const* stream = format->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0) continue;
        AVPacket const& picture = stream->attached_pic;
        if (auto cover = checked_cover({picture.data, picture.data + picture.size})) return cover;
    }
    return std::nullopt;
}


// Where a file's name stands among the names looked for, best first; none when it is not one.
std::optional<std::size_t> rank_of(std::filesystem::path const& file) {
    std::string stem = platform::foundation::ascii_lowercase(file.stem().string()), extension = platform::foundation::ascii_lowercase(file.extension().string());
    auto name = std::find(std::begin(cover_names), std::end(cover_names), stem);
    auto kind = std::find(std::begin(cover_extensions), std::end(cover_extensions), extension);
    if (name == std::end(cover_names) || kind == std::end(cover_extensions)) return std::nullopt;
    return static_cast<std::size_t>(name - std::begin(cover_names)) * std::size(cover_extensions) +
           static_cast<std::size_t>(kind - std::begin(cover_extensions));
}

// The file's bytes; none when it cannot be read, is no plain file (a pipe would never end) or is too large.
std::optional<std::vector<std::uint8_t>> read_cover_file(std::filesystem::path const& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > largest_file) return std::nullopt;
    std::ifstream in{file, std::ios::binary};
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    return bytes;
}

std::optional<cover_art> cover_beside(std::filesystem::path const& media) {
    std::error_code error;
    std::vector<std::pair<std::size_t, std::filesystem::path>> found;
    std::filesystem::directory_iterator entries{media.parent_path().empty() ? "." : media.parent_path(), error};
    int looked = 0;
    for (auto it = entries; !error && it != std::filesystem::directory_iterator{} && looked < most_entries;
         it.increment(error), ++looked)
        if (auto rank = rank_of(it->path())) found.emplace_back(*rank, it->path());
    std::sort(found.begin(), found.end());
    // A file that cannot be read or does not decode leaves the next name its turn.
    for (auto const& [rank, file] : found)
        if (auto bytes = read_cover_file(file))
            if (auto cover = checked_cover(std::move(*bytes))) return cover;
    return std::nullopt;
}

}  // namespace

std::optional<cover_art> checked_cover(std::vector<std::uint8_t> bytes) {
    auto format = format_of(bytes);
    if (!format || bytes.size() > largest_file) return std::nullopt;
    auto size = decoded_size(bytes, *format);
    if (!size) return std::nullopt;
    return cover_art{std::move(bytes), *format, size->first, size->second};
}

std::optional<cover_art> find_cover(AVFormatContext* format, std::optional<std::filesystem::path> const& local_file) {
    if (auto inside = attached_cover(format)) return inside;
    if (local_file) return cover_beside(*local_file);
    return std::nullopt;
}

}  // namespace quillmark
