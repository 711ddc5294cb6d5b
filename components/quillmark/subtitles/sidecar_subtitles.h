#pragma once

#include <filesystem>
#include <vector>

#include "components/quillmark/decode/decoding_pipeline.h"

namespace quillmark {

// The subtitle files that lie beside a local media file under its own name: movie.srt, movie.ass,
// movie.ssa and movie.vtt for movie.mkv. Each is read whole now (they are small) as a subtitle track
// for the pipeline. A file that cannot be read or is not subtitles of its kind is passed over.
std::vector<decoding_pipeline::external_track> sidecar_subtitles(std::filesystem::path const& media,
                                                                 track_decoder::options const& how);

}  // namespace quillmark
