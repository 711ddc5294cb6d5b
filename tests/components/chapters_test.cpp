// The chapters a media marks, as its description gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

struct expected_chapter {
    std::int64_t start, end;  // microseconds
    char const* title;
};

struct chapter_case {
    char const* clip;
    std::vector<expected_chapter> chapters;
};

// Ends may fall a frame of sound off where they were asked for.
constexpr std::int64_t end_slack = 50'000;

class QuillmarkChapters : public ::testing::TestWithParam<chapter_case> {};

TEST_P(QuillmarkChapters, ComeInTimeOrderWithTheirTitles) {
    auto const& wanted = GetParam();
    opened media = open_address(clips::path(wanted.clip).string());
    ASSERT_FALSE(media.error) << media.error->message;
    MediaDescription description = describe(media.source.get());
    ASSERT_EQ(description.chapters.size(), wanted.chapters.size());
    for (std::size_t i = 0; i < wanted.chapters.size(); ++i) {
        auto const& chapter = description.chapters[i];
        SCOPED_TRACE("chapter " + std::to_string(i));
        EXPECT_EQ(chapter.startMicroseconds, wanted.chapters[i].start);
        EXPECT_NEAR(chapter.endMicroseconds, wanted.chapters[i].end, end_slack);
        EXPECT_EQ(chapter.title.to_utf8(), wanted.chapters[i].title);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, QuillmarkChapters,
    ::testing::Values(
        chapter_case{"chapters.mkv",
                     {{0, 1'000'000, "Opening"}, {1'000'000, 2'500'000, ""}, {2'500'000, 3'000'000, "The Bridge — Über"}}},
        // Both the Nero list and the QuickTime chapter track are read: each chapter still comes once.
        chapter_case{"chapters.mp4", {{0, 2'500'000, "Opening"}, {2'500'000, 3'000'000, "The Bridge — Über"}}},
        chapter_case{"chapters.ogg",
                     {{0, 1'000'000, "Opening"}, {1'000'000, 2'500'000, ""}, {2'500'000, 3'000'000, "The Bridge — Über"}}},
        chapter_case{"av.mp4", {}}),
    [](auto const& info) {
        std::string name = info.param.clip;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

// Thousands of chapters: a few hundred come, the first ones, in order, each
// reaching the next; the media plays as any other.
TEST(QuillmarkChapterBound, ThousandsOfChaptersAreCutToTheFirstFewHundred) {
    opened media = open_address(clips::path("many-chapters.mkv").string());
    ASSERT_FALSE(media.error) << media.error->message;
    MediaDescription description = describe(media.source.get());
    auto const& chapters = description.chapters;
    ASSERT_GE(chapters.size(), 100u);
    EXPECT_LT(chapters.size(), 1000u);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        ASSERT_EQ(chapters[i].startMicroseconds, static_cast<std::int64_t>(i) * 5'000) << i;
        ASSERT_EQ(chapters[i].endMicroseconds, static_cast<std::int64_t>(i + 1) * 5'000) << i;
        ASSERT_EQ(chapters[i].title.to_utf8(), "Section " + std::to_string(i));
    }
    stream_tally sound = read_stream(media.source.get(), SampleKind::Audio);
    EXPECT_TRUE(sound.ended);
    EXPECT_NEAR(sound.end_time, 10'000'000, 100'000);
}

}  // namespace
}  // namespace quillmark_test
