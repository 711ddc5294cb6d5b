#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

using rgb = std::array<double, 3>;

// The BGRA picture's pixels as one sample hands them out.
struct picture {
    SampleInfo info;
    std::uint8_t const* data;
    std::uint8_t const* at(int x, int y) const { return data + static_cast<std::size_t>(y) * info.stride + x * 4; }
    // The mean colour of the size x size box centred on x, y (a dither's pattern averages out).
    rgb mean(int x, int y, int size = 16) const {
        rgb sum{};
        for (int dy = -size / 2; dy < size / 2; ++dy)
            for (int dx = -size / 2; dx < size / 2; ++dx) {
                std::uint8_t const* p = at(x + dx, y + dy);
                sum[0] += p[2], sum[1] += p[1], sum[2] += p[0];
            }
        for (double& c : sum) c /= size * size;
        return sum;
    }
};

// Every video picture of `clip` at `width` (0: its own), handed to `check`; the count of them.
template <typename Check>
int each_picture(char const* clip, int width, Check check) {
    opened media = open_address(clips::path(clip).string());
    EXPECT_TRUE(media.source);
    if (!media.source) return 0;
    OutputFormat format;
    format.videoWidth = width;
    EXPECT_EQ(media.source->SetOutputFormat(format), S_OK);
    int pictures = 0;
    playthrough played = play_through(media.source.get(), 20s, [&](SampleInfo const& info, auto data, auto) {
        if (info.kind != SampleKind::Video) return;
        ++pictures;
        check(picture{info, data});
    });
    EXPECT_FALSE(played.error) << played.error->message;
    return pictures;
}

std::string text(rgb const& c) {
    return std::to_string(std::lround(c[0])) + "," + std::to_string(std::lround(c[1])) + "," +
           std::to_string(std::lround(c[2]));
}

// --- Wider primaries -------------------------------------------------------------------------------

// A BT.2020 colour (8-bit R'G'B') in BT.709's primaries, computed as zimg converts for a screen:
// BT.1886's 2.4 power into linear light, BT.2020's primaries to BT.709's by the matrix of their
// chromaticities, and back. (The same four stripes through ffmpeg's zscale come out within a level.)
rgb in_bt709(std::uint32_t bt2020) {
    constexpr double to_709[3][3] = {{1.660491, -0.587641, -0.072850},
                                     {-0.124550, 1.132900, -0.008349},
                                     {-0.018151, -0.100579, 1.118730}};
    double linear[3];
    for (int i = 0; i < 3; ++i) linear[i] = std::pow(((bt2020 >> (16 - 8 * i)) & 0xFF) / 255.0, 2.4);
    rgb shown;
    for (int i = 0; i < 3; ++i) {
        double l = to_709[i][0] * linear[0] + to_709[i][1] * linear[1] + to_709[i][2] * linear[2];
        shown[i] = 255 * std::pow(std::clamp(l, 0.0, 1.0), 1 / 2.4);
    }
    return shown;
}

// The stripes of clips.cpp's wide clips.
constexpr std::uint32_t wide_stripes[] = {0x80A080, 0xA06060, 0x6060A0, 0xC8A080};
// As for BT.709's own stripes: what 4:2:0 and a limited range may cost an 8-bit level of a flat patch.
constexpr double levels = 3;

class QuillmarkWidePrimaries : public ::testing::TestWithParam<char const*> {};

// Shown raw, the green stripe's red would be 128 where BT.709's primaries put it at 102.
TEST_P(QuillmarkWidePrimaries, Bt2020ColoursAreShownInBt709Primaries) {
    for (int asked_width : {0, 640}) {
        SCOPED_TRACE("asked width " + std::to_string(asked_width));
        int pictures = each_picture(GetParam(), asked_width, [](picture const& shown) {
            for (int i = 0; i < 4; ++i) {
                rgb seen = shown.mean(shown.info.width / 8 + i * shown.info.width / 4, shown.info.height / 2, 8);
                rgb expected = in_bt709(wide_stripes[i]);
                for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(seen[c] - expected[c]), levels)
                        << "stripe " << i << ": " << text(seen) << ", not " << text(expected);
            }
        });
        EXPECT_EQ(pictures, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkWidePrimaries,
                         ::testing::Values("colour-wide-10bit.mkv", "colour-wide-8bit.mkv"),
                         [](auto const& info) { return std::string{info.param}.find("10bit") != std::string::npos
                                                           ? std::string{"TenBits"}
                                                           : std::string{"EightBits"}; });

// A stream whose pictures change from 8-bit BT.709 to 10-bit BT.2020 and then to 10-bit BT.709 shows
// each in its own colours: the chain is set up when they first need it and built anew when they change.
TEST(QuillmarkWidePrimaries, APictureChangingMidStreamIsShownInItsNewColours) {
    constexpr std::uint32_t bt709_stripes[] = {0x00C000, 0xC00000, 0x0000C0, 0xE0A080};
    int index = 0;
    int pictures = each_picture("colour-changing.ts", 0, [&](picture const& shown) {
        bool wide = index >= 5 && index < 10;
        for (int i = 0; i < 4; ++i) {
            rgb seen = shown.mean(shown.info.width / 8 + i * shown.info.width / 4, shown.info.height / 2, 8);
            rgb expected = in_bt709(wide_stripes[i]);
            if (!wide)
                for (int c = 0; c < 3; ++c) expected[c] = (bt709_stripes[i] >> (16 - 8 * c)) & 0xFF;
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(seen[c] - expected[c]), levels)
                    << "picture " << index << ", stripe " << i << ": " << text(seen) << ", not " << text(expected);
        }
        ++index;
    });
    EXPECT_EQ(pictures, 15);
}

// --- Deep colour -----------------------------------------------------------------------------------

// How a ramp's middle row shows: its longest run of one level (a band), and how far its mean over a
// window of 32 columns strays from the ramp as the 10-bit clip holds it (a staircase strays by up to
// half a step, a dithered ramp follows).
struct ramp_bands {
    int longest_band = 0;
    double furthest_off = 0;
};

ramp_bands bands_of(picture const& shown) {
    ramp_bands found;
    int y = shown.info.height / 2;
    std::vector<double> row, made;
    for (int x = 0; x < shown.info.width; ++x) {
        row.push_back(shown.at(x, y)[1]);
        double luma = (256 + x / 16) / 4.0;  // the 10-bit clip's Y in 8-bit levels
        made.push_back((luma - 16) * 255 / 219);
    }
    int run = 1;
    for (std::size_t x = 1; x < row.size(); ++x) {
        run = row[x] == row[x - 1] ? run + 1 : 1;
        found.longest_band = std::max(found.longest_band, run);
    }
    constexpr std::size_t window = 32;
    for (std::size_t x = 0; x + window <= row.size(); ++x) {
        double seen = 0, meant = 0;
        for (std::size_t i = x; i < x + window; ++i) seen += row[i], meant += made[i];
        found.furthest_off = std::max(found.furthest_off, std::abs(seen - meant) / window);
    }
    return found;
}

// The 8-bit ramp steps every 64 columns. The 10-bit one, reduced to 8 bits with a dither, shows no
// band half as wide, and follows the ramp to within half a level where a staircase is off by more
// (swscale's own 10-bit conversion into BGRA is off by over two).
TEST(QuillmarkDeepColour, ATenBitRampShowsNarrowerBandsThanTheEightBitOne) {
    ramp_bands eight, ten;
    EXPECT_EQ(each_picture("ramp-8bit.mkv", 0, [&](picture const& shown) { eight = bands_of(shown); }), 5);
    EXPECT_EQ(each_picture("ramp-10bit.mkv", 0, [&](picture const& shown) { ten = bands_of(shown); }), 5);
    ASSERT_GT(eight.longest_band, 0);
    EXPECT_LE(ten.longest_band, eight.longest_band / 2)
        << "bands of " << ten.longest_band << " columns at 10 bits, " << eight.longest_band << " at 8";
    EXPECT_LT(ten.furthest_off, 0.5) << "the 10-bit ramp is off by " << ten.furthest_off << " of a level";
}

// --- HDR -----------------------------------------------------------------------------------------

struct hdr_case {
    char const* name;
    char const* clip;
    char const* reference;  // the first picture through ffmpeg's filters, packed RGB of the clip's size
};

void PrintTo(hdr_case const& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> file_bytes(std::filesystem::path const& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

// The same filters make the reference, from the same decoded numbers, so what may differ is the
// chain's ordered dither, which the box averages to within half a level, and, for a clip without light
// levels, the peak measured from its pixels where the reference is told 1000 cd/m² (1007 as measured
// moves a patch by a tenth of a level). One level; a wrong curve, peak or primaries is off by tens.
constexpr double tone_mapping_levels = 1;

class QuillmarkHdr : public ::testing::TestWithParam<hdr_case> {};

TEST_P(QuillmarkHdr, PicturesAreToneMappedAsFfmpegsFiltersDo) {
    std::vector<std::uint8_t> reference = file_bytes(clips::path(GetParam().reference));
    constexpr int width = 1280, height = 720;
    ASSERT_EQ(reference.size(), std::size_t{width} * height * 3);
    auto expected_at = [&](int x, int y) {
        rgb sum{};
        for (int dy = -8; dy < 8; ++dy)
            for (int dx = -8; dx < 8; ++dx)
                for (int c = 0; c < 3; ++c)
                    sum[c] += reference[(static_cast<std::size_t>(y + dy) * width + x + dx) * 3 + c];
        for (double& c : sum) c /= 256;
        return sum;
    };
    int pictures = each_picture(GetParam().clip, 0, [&](picture const& shown) {
        ASSERT_EQ(shown.info.width, width);
        ASSERT_EQ(shown.info.height, height);
        for (int i = 0; i < 4; ++i) {
            int x = width / 8 + i * width / 4, y = height / 2;
            rgb seen = shown.mean(x, y), expected = expected_at(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(seen[c] - expected[c]), tone_mapping_levels)
                    << "stripe " << i << ": " << text(seen) << ", not " << text(expected);
        }
    });
    EXPECT_EQ(pictures, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkHdr,
    ::testing::Values(hdr_case{"PqWithLightLevels", "pq-patches.mkv", "pq-patches.rgb"},
                      hdr_case{"PqPeakMeasured", "pq-patches-unlabelled.mkv", "pq-patches-unlabelled.rgb"},
                      hdr_case{"Hlg", "hlg-patches.mkv", "hlg-patches.rgb"}),
    [](auto const& info) { return std::string{info.param.name}; });

// --- Without libavfilter -------------------------------------------------------------------------

// What a process without libavfilter plays: a 10-bit BT.709 picture in its own colours, as swscale
// shows it, and every PQ picture, shown as its raw signal.
void play_as_swscale_shows() {
    constexpr std::uint32_t made[] = {0x00C000, 0xC00000, 0x0000C0, 0xE0A080};
    int pictures = each_picture("colour-709-10bit.mkv", 0, [&](picture const& shown) {
        for (int i = 0; i < 4; ++i) {
            rgb seen = shown.mean(shown.info.width / 8 + i * shown.info.width / 4, shown.info.height / 2, 8);
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(seen[c] - static_cast<double>((made[i] >> (16 - 8 * c)) & 0xFF)), levels)
                    << "stripe " << i << ": " << text(seen);
        }
    });
    EXPECT_EQ(pictures, 5);
    EXPECT_EQ(each_picture("pq-patches.mkv", 0, [](picture const&) {}), 5);
}

// A chain that cannot be built leaves the pictures to swscale: the media plays on, not failed.
TEST(QuillmarkDeepColourDeathTest, WithoutLibavfilterThePicturesPlayAsSwscaleShowsThem) {
    expect_without_libavfilter(play_as_swscale_shows);
}

}  // namespace
}  // namespace quillmark_test
