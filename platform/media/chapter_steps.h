#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/media_stream_source.h"

// Going from chapter to chapter, as mpv's chapter keys do.
namespace platform::media {

// Back within this long of a chapter's start goes to the chapter before, not to this one's start again.
inline constexpr std::int64_t chapter_back_threshold = 3'000'000;  // microseconds

// The chapter playing at the position: the last one that starts at or before it; -1 before the
// first, and for media without chapters.
int chapter_at(std::vector<ChapterInfo> const& chapters, std::int64_t position) noexcept;

// Where the next chapter starts; none from the last one.
std::optional<std::int64_t> next_chapter_start(std::vector<ChapterInfo> const& chapters, std::int64_t position) noexcept;

// This chapter's start, or within its first three seconds the one before's (the media's start from
// the first chapter, or before it); none without chapters.
std::optional<std::int64_t> previous_chapter_start(std::vector<ChapterInfo> const& chapters,
                                                   std::int64_t position) noexcept;

}  // namespace platform::media
