/*
 * Builds the chapter list a player can show from what the demuxer found. Usable marks are first
 * collected in microseconds from the media's start, then sorted, then merged and capped, and last
 * given their final ends. The order matters: merging compares only neighbours, and the ends depend
 * on which chapters remain.
 */
#include "components/quillmark/chapters/chapter_list.h"

#include <algorithm>

namespace quillmark {

using platform::foundation::hstring;
using platform::media::ChapterInfo;

namespace {

// Rescales to libav's microsecond base: 1500 in units of 1/1000 s becomes 1,500,000.
std::int64_t microseconds(std::int64_t time, AVRational base) { return av_rescale_q(time, base, AV_TIME_BASE_Q); }

}  // namespace

std::vector<ChapterInfo> chapters_of(AVFormatContext const* format, std::int64_t duration) {
    struct mark {
        std::int64_t start, end;
        AVChapter const* chapter;
    };
    std::vector<mark> marks;
    marks.reserve(format->nb_chapters);
    // Times are from the media's start, as the samples' are.
    std::int64_t origin = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    for (unsigned i = 0; i < format->nb_chapters; ++i) {
        AVChapter const* chapter = format->chapters[i];
        if (!chapter || chapter->time_base.num <= 0 || chapter->time_base.den <= 0 || chapter->start == AV_NOPTS_VALUE)
            continue;
        std::int64_t start = std::max<std::int64_t>(0, microseconds(chapter->start, chapter->time_base) - origin);
        // A missing end becomes 0, which is never above the start, so the check for the last
        // chapter's own end rejects it.
        std::int64_t end = chapter->end == AV_NOPTS_VALUE ? 0 : microseconds(chapter->end, chapter->time_base) - origin;
        if (duration > 0 && start >= duration) continue;  // past the end: nothing to play there
        marks.push_back({start, end, chapter});
    }
    // The first of those starting together keeps its title, unless it has none.
    std::stable_sort(marks.begin(), marks.end(), [](mark const& a, mark const& b) { return a.start < b.start; });
    std::vector<ChapterInfo> chapters;
    // The limit counts chapters kept, not marks read, so merged duplicates do not use it up.
    for (std::size_t i = 0; i < marks.size() && chapters.size() < most_chapters; ++i) {
        auto const* title = av_dict_get(marks[i].chapter->metadata, "title", nullptr, 0);
        hstring named = title && title->value ? hstring::from_utf8(title->value) : hstring{};
        if (!chapters.empty() && chapters.back().startMicroseconds == marks[i].start) {
            if (chapters.back().title.empty()) chapters.back().title = named;
            continue;
        }
        chapters.push_back({marks[i].start, marks[i].end, named});
    }
    // Each reaches the next one's start; the last its own end, else the media's.
    for (std::size_t i = 0; i + 1 < chapters.size(); ++i) chapters[i].endMicroseconds = chapters[i + 1].startMicroseconds;
    if (!chapters.empty()) {
        auto& last = chapters.back();
        // An end is believed only if it lies after the start and within a known duration. A last
        // chapter at 60 s without an end, in media of 90 s, ends at 90 s; with the duration
        // unknown it ends where it starts.
        bool own = last.endMicroseconds > last.startMicroseconds && (duration <= 0 || last.endMicroseconds <= duration);
        if (!own) last.endMicroseconds = std::max(last.startMicroseconds, duration);
    }
    return chapters;
}

}  // namespace quillmark
