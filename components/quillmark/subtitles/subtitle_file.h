#pragma once

#include <filesystem>

#include "components/quillmark/decode/decoding_pipeline.h"

namespace quillmark {

// Whether the file's name says it is a subtitle file the player reads: .srt, .ass, .ssa, .vtt or
// .sub (MicroDVD), in any case.
bool is_subtitle_file(std::filesystem::path const& file);

// The subtitle file, read whole now (they are small), as a subtitle track for the pipeline; its kind
// by its name's extension. One not in UTF-8 is read as Windows Latin. A file that cannot be read, is
// empty, too large, or not subtitles of its kind raises an error whose message names it.
decoding_pipeline::external_track read_subtitle_file(std::filesystem::path const& file,
                                                     track_decoder::options how);

}  // namespace quillmark
