#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

// Every picture of the clip by its time, read from the start without a seek.
std::map<std::int64_t, std::vector<std::uint8_t>> every_picture(std::string const& clip) {
    opened media = open_address(clips::path(clip).string());
    EXPECT_TRUE(media.source);
    std::map<std::int64_t, std::vector<std::uint8_t>> pictures;
    if (!media.source) return pictures;
    while (auto picture = next_sample(media.source.get(), SampleKind::Video))
        pictures[info_of(picture.get()).timeMicroseconds] = pixels_of(picture.get());
    return pictures;
}

// A frame step is a seek to just before the picture shown, or to its end: the picture read next is
// the one before or after it, the same picture a reading from the start gives at that time, also
// where the key frame before lies seconds back (long-gop.mp4: one at 0 s and one at 8 s).
TEST(QuillmarkFrameStep, SeeksLandOnThePictureBeforeAndAfterTheOneShown) {
    auto const pictures = every_picture("long-gop.mp4");
    ASSERT_EQ(pictures.size(), 250u);
    opened media = open_address(clips::path("long-gop.mp4").string());
    ASSERT_TRUE(media.source);
    struct step {
        std::int64_t shown;   // the picture's time
        std::int64_t target;  // where the step seeks
        std::int64_t landed;  // the picture read next
    };
    // 25 pictures a second, each 40 ms long.
    for (step const s : {step{5'000'000, 5'000'000 - 1, 4'960'000}, step{5'000'000, 5'040'000, 5'040'000},
                         step{8'000'000, 8'000'000 - 1, 7'960'000}, step{7'960'000, 8'000'000, 8'000'000},
                         step{40'000, 40'000 - 1, 0}, step{7'920'000, 7'920'000 + 39'999, 7'920'000}}) {
        SCOPED_TRACE(std::to_string(s.shown) + " to " + std::to_string(s.target));
        ASSERT_EQ(media.source->Seek(s.target), S_OK);
        auto picture = next_sample(media.source.get(), SampleKind::Video);
        ASSERT_TRUE(picture);
        SampleInfo info = info_of(picture.get());
        EXPECT_EQ(info.timeMicroseconds, s.landed);
        EXPECT_LE(info.timeMicroseconds, s.target);
        EXPECT_GT(info.timeMicroseconds + info.durationMicroseconds, s.target);
        auto read_through = pictures.find(s.landed);
        ASSERT_NE(read_through, pictures.end());
        EXPECT_TRUE(pixels_of(picture.get()) == read_through->second) << "another picture under the same time";
    }
}

}  // namespace
}  // namespace quillmark_test
