/*
 * Opens each clip twice, leaves one source at its default output and asks the other for a quarter
 * of the width and height. Both are sought to the same moments, so each small picture has a
 * full-size counterpart to be compared with. The small sample is then asked through
 * IMediaStreamSampleAtOwnSize for the full picture, which must match in size, timing and pixels. A
 * sound sample must yield no picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

using platform::media::IMediaStreamSampleAtOwnSize;

struct own_size_case {
    char const* clip;
    int width, height;  // its display size: the pixels' aspect and the turn applied
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(own_size_case const& c, std::ostream* out) { *out << c.clip; }

class QuillmarkOwnSize : public ::testing::TestWithParam<own_size_case> {};

// A picture asked small gives the same picture again at the video's own size, pixel for pixel what
// the source gives when asked for that size itself.
TEST_P(QuillmarkOwnSize, PictureAskedSmallIsMadeAgainAtTheVideosSize) {
    own_size_case const& c = GetParam();
    opened own = open_address(clips::path(c.clip).string());
    opened small = open_address(clips::path(c.clip).string());
    ASSERT_TRUE(own.source && small.source);
    OutputFormat format;
    // The sizes listed below all divide by four, so 320x120 is asked as 80x30 with nothing lost to
    // rounding.
    format.videoWidth = c.width / 4;
    format.videoHeight = c.height / 4;
    ASSERT_EQ(small.source->SetOutputFormat(format), S_OK);
    for (std::int64_t at : {0, 200'000, 480'000}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(own.source->Seek(at), S_OK);
        ASSERT_EQ(small.source->Seek(at), S_OK);
        auto expected = next_sample(own.source.get(), SampleKind::Video);
        auto shown = next_sample(small.source.get(), SampleKind::Video);
        ASSERT_TRUE(expected && shown);
        // Proves the sample really is small; otherwise the comparison below could pass without
        // anything being made again.
        ASSERT_EQ(info_of(shown.get()).width, c.width / 4);
        auto again = shown.try_as<IMediaStreamSampleAtOwnSize>();
        ASSERT_TRUE(again);
        com_ptr<IMediaStreamSample> made;
        ASSERT_EQ(again->GetAtOwnSize(made.put()), S_OK);
        ASSERT_TRUE(made);
        SampleInfo info = info_of(made.get());
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.timeMicroseconds, info_of(shown.get()).timeMicroseconds);
        EXPECT_EQ(info.durationMicroseconds, info_of(shown.get()).durationMicroseconds);
        EXPECT_TRUE(pixels_of(made.get()) == pixels_of(expected.get()));
    }
    // Sound is no picture.
    auto sound = next_sample(own.source.get(), SampleKind::Audio);
    if (sound) {
        auto again = sound.try_as<IMediaStreamSampleAtOwnSize>();
        com_ptr<IMediaStreamSample> made;
        // Sound may lack the interface altogether or refuse the call; either way `made` must stay
        // empty.
        if (again) {
            EXPECT_EQ(again->GetAtOwnSize(made.put()), E_NOTIMPL);
        }
        EXPECT_FALSE(made);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, QuillmarkOwnSize,
                         ::testing::Values(own_size_case{"av.mp4", 320, 240}, own_size_case{"wide.mp4", 320, 120},
                                           own_size_case{"wide-rotated.mp4", 120, 320}),
                         [](auto const& info) {
                             std::string name = info.param.clip;
                             // gtest accepts only letters, digits and underscores in these names:
                             // "wide-rotated.mp4" becomes "wide_rotated_mp4".
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace quillmark_test
