#include "platform/media/chapter_steps.h"

#include <algorithm>

namespace platform::media {

namespace {

// A seek to a chapter's start may read back a little before it (the sound's frames do not fall on
// every microsecond): that is still the chapter it went to.
constexpr std::int64_t landing_slack = 20'000;

}  // namespace

int chapter_at(std::vector<ChapterInfo> const& chapters, std::int64_t position) noexcept {
    auto after = std::upper_bound(chapters.begin(), chapters.end(), position,
                                  [](std::int64_t at, ChapterInfo const& chapter) { return at < chapter.startMicroseconds; });
    return static_cast<int>(after - chapters.begin()) - 1;
}

std::optional<std::int64_t> next_chapter_start(std::vector<ChapterInfo> const& chapters, std::int64_t position) noexcept {
    auto next = static_cast<std::size_t>(chapter_at(chapters, position + landing_slack) + 1);
    if (next >= chapters.size()) return std::nullopt;
    return chapters[next].startMicroseconds;
}

std::optional<std::int64_t> previous_chapter_start(std::vector<ChapterInfo> const& chapters,
                                                   std::int64_t position) noexcept {
    if (chapters.empty()) return std::nullopt;
    int current = chapter_at(chapters, position + landing_slack);
    if (current < 0) return 0;
    std::int64_t start = chapters[static_cast<std::size_t>(current)].startMicroseconds;
    if (position - start >= chapter_back_threshold) return start;
    return current == 0 ? 0 : chapters[static_cast<std::size_t>(current - 1)].startMicroseconds;
}

}  // namespace platform::media
