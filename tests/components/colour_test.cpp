#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

// The stripes every colour clip holds, left to right, as RGB.
struct rgb {
    int r, g, b;
};
constexpr rgb stripes[] = {{0x00, 0xC0, 0x00}, {0xC0, 0x00, 0x00}, {0x00, 0x00, 0xC0}, {0xE0, 0xA0, 0x80}};
// What 4:2:0 and a limited range may cost an 8-bit level of a flat patch: ffmpeg's own decode of these
// clips is within two.
constexpr int levels = 3;

struct colour_case {
    char const* name;
    char const* clip;
};

void PrintTo(colour_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkColour : public ::testing::TestWithParam<colour_case> {};

// At its own size and resized on the way (the smaller size asked is scaled in YUV first), the picture
// shows the colours it was made of.
TEST_P(QuillmarkColour, PicturesShowTheColoursTheyWereMadeOf) {
    for (int asked_width : {0, 640}) {
        SCOPED_TRACE("asked width " + std::to_string(asked_width));
        opened media = open_address(clips::path(GetParam().clip).string());
        ASSERT_TRUE(media.source);
        OutputFormat format;
        format.videoWidth = asked_width;
        ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
        int pictures = 0;
        playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto) {
            if (info.kind != SampleKind::Video) return;
            ++pictures;
            for (int i = 0; i < 4; ++i) {
                int x = info.width / 8 + i * info.width / 4, y = info.height / 2;
                std::uint8_t const* p = data + static_cast<std::size_t>(y) * info.stride + x * 4;
                rgb seen{p[2], p[1], p[0]};
                rgb made = stripes[i];
                EXPECT_LE(std::abs(seen.r - made.r), levels) << "stripe " << i << ": " << seen.r << "," << seen.g << "," << seen.b;
                EXPECT_LE(std::abs(seen.g - made.g), levels) << "stripe " << i << ": " << seen.r << "," << seen.g << "," << seen.b;
                EXPECT_LE(std::abs(seen.b - made.b), levels) << "stripe " << i << ": " << seen.r << "," << seen.g << "," << seen.b;
            }
        });
        ASSERT_FALSE(played.error) << played.error->message;
        EXPECT_EQ(pictures, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkColour,
    ::testing::Values(colour_case{"Bt709", "colour-709.mkv"},
                      // A tag says more than the size: an HD picture tagged BT.601 is read as BT.601.
                      colour_case{"Bt601TaggedOnAnHdPicture", "colour-601-hd.mkv"},
                      // Untagged: HD sizes are BT.709, smaller ones BT.601.
                      colour_case{"UntaggedHdIsBt709", "colour-709-untagged.mkv"},
                      colour_case{"UntaggedSdIsBt601", "colour-601-untagged.mkv"},
                      colour_case{"FullRange", "colour-709-full.mkv"},
                      colour_case{"YuvjIsFullRange", "colour-yuvj.mkv"},
                      colour_case{"Bt2020Matrix", "colour-2020.mkv"},
                      colour_case{"Smpte240m", "colour-240m.mkv"},
                      colour_case{"Fcc", "colour-fcc.mkv"},
                      // Ten bits a sample, reduced to eight on the way.
                      colour_case{"Bt709At10Bits", "colour-709-10bit.mkv"}),
    [](auto const& info) { return std::string{info.param.name}; });

// A flat picture scaled to a size of the window's stays flat to its last pixel, whatever the size
// and however many slice threads convert it: every pixel as the one in the middle.
TEST(QuillmarkFlatPicture, StaysFlatToTheLastPixelAtAnySize) {
    struct size {
        int width, height;
    };
    for (auto [width, height] : {size{0, 0}, size{965, 543}, size{644, 530}, size{968, 548}, size{978, 558},
                                 size{854, 480}, size{1000, 563}, size{321, 241}, size{1279, 719}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        opened media = open_address(clips::path("flat.mkv").string());
        ASSERT_TRUE(media.source);
        OutputFormat format;
        format.videoWidth = width;
        format.videoHeight = height;
        ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
        int pictures = 0;
        playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto) {
            if (info.kind != SampleKind::Video) return;
            ++pictures;
            auto at = [&](int x, int y) { return data + static_cast<std::size_t>(y) * info.stride + x * 4; };
            std::uint8_t const* middle = at(info.width / 2, info.height / 2);
            int uneven = 0;
            std::string first;
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(at(x, y)[c] - middle[c]) > 2 && uneven++ == 0)
                            first = std::to_string(x) + "," + std::to_string(y);
            EXPECT_EQ(uneven, 0) << "levels off the middle's, the first at " << first;
        });
        ASSERT_FALSE(played.error) << played.error->message;
        EXPECT_EQ(pictures, 5);
    }
}

}  // namespace
}  // namespace quillmark_test
