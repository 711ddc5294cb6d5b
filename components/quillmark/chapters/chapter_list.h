#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/quillmark/libav/libav.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

// The most chapters a media offers. A file may mark thousands (one every second, by a tool gone
// wrong); past a few hundred no one picks one from a list or sees its mark on the bar, and each costs
// a menu entry, so the rest are left out. libav has read them all by then; this only bounds the copy.
inline constexpr std::size_t most_chapters = 256;

// The demuxer's chapters (MP4's Nero list and QuickTime chapter track, Matroska's editions, Ogg's
// CHAPTERxx comments) in time order, each from its start to the next one's (or its own end, or the
// media's), titled by its tags. Chapters that start where an earlier one did are one: an MP4 with
// both kinds of list gives each chapter twice. `duration` is the media's length in microseconds,
// 0 when unknown.
std::vector<platform::media::ChapterInfo> chapters_of(AVFormatContext const* format, std::int64_t duration);

}  // namespace quillmark
