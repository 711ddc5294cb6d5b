#include "components/quillmark/subtitles/sidecar_subtitles.h"

#include <system_error>

#include "components/quillmark/subtitles/subtitle_file.h"

namespace quillmark {

namespace {

// What a file beside the media may be called: MicroDVD's .sub is left out, as a DVD's bitmap
// subtitles (VobSub) beside a film carry that name too.
constexpr char const* extensions[] = {".srt", ".ass", ".ssa", ".vtt"};

}  // namespace

std::vector<decoding_pipeline::external_track> sidecar_subtitles(std::filesystem::path const& media,
                                                                 track_decoder::options const& how) {
    std::vector<decoding_pipeline::external_track> found;
    for (char const* extension : extensions) {
        std::filesystem::path file = media;
        file.replace_extension(extension);
        std::error_code error;
        if (file == media || !std::filesystem::is_regular_file(file, error)) continue;
        try {
            found.push_back(read_subtitle_file(file, how));
        } catch (hresult_error const&) {
            // One that is not subtitles of its kind is passed over, like a file that is not there.
        }
    }
    return found;
}

}  // namespace quillmark
