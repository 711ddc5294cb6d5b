#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap_subtitle_clip.h"
#include "clips.h"
#include "component_fixture.h"
#include "platform/media/media_stream_source.h"

namespace quillmark_test {
namespace {

using platform::media::IMediaSourceTracks;

struct rgb {
    int r, g, b;
};

// Y'CbCr in limited range of a colour, by the luma weights of a matrix.
struct ycbcr {
    int y, cb, cr;
};
ycbcr limited(rgb colour, double kr, double kb) {
    double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
    double y = kr * r + (1 - kr - kb) * g + kb * b;
    double cb = (b - y) / (2 * (1 - kb)), cr = (r - y) / (2 * (1 - kr));
    return {static_cast<int>(std::lround(16 + 219 * y)), static_cast<int>(std::lround(128 + 224 * cb)),
            static_cast<int>(std::lround(128 + 224 * cr))};
}

// A Blu-ray subtitle stream as a .sup file: one 16x8 bitmap of palette entry 1 shown at 0.5 s and
// taken away at 1.5 s, on a canvas of the size given. Each segment is "PG", its times at 90 kHz, its
// kind and its length.
std::string pgs(int width, int height, ycbcr colour) {
    std::string out;
    auto be = [](std::string& to, std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) to.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    auto segment = [&](std::uint32_t pts, int kind, std::string const& data) {
        out += "PG";
        be(out, pts, 4);
        be(out, 0, 4);
        be(out, static_cast<std::uint64_t>(kind), 1);
        be(out, data.size(), 2);
        out += data;
    };
    constexpr int w = 16, h = 8, x = 100, y = 50;
    for (std::uint32_t pts : {45'000u, 135'000u}) {
        bool shown = pts == 45'000u;
        std::string composition;  // PCS: the canvas, the rate, an epoch's start, the objects placed
        be(composition, static_cast<std::uint64_t>(width), 2);
        be(composition, static_cast<std::uint64_t>(height), 2);
        be(composition, 0x10, 1);
        be(composition, shown ? 0 : 1, 2);
        be(composition, shown ? 0x80 : 0x00, 1);
        be(composition, 0, 1);
        be(composition, 0, 1);
        be(composition, shown ? 1 : 0, 1);
        if (shown) {
            be(composition, 0, 2);  // object 0 in window 0, uncropped, at x, y
            be(composition, 0, 1);
            be(composition, 0, 1);
            be(composition, x, 2);
            be(composition, y, 2);
        }
        segment(pts, 0x16, composition);
        std::string window;  // WDS: one window round the bitmap
        be(window, 1, 1);
        be(window, 0, 1);
        be(window, x, 2);
        be(window, y, 2);
        be(window, w, 2);
        be(window, h, 2);
        segment(pts, 0x17, window);
        if (shown) {
            std::string palette;  // PDS: entry 1 is the colour, opaque
            be(palette, 0, 1);
            be(palette, 0, 1);
            be(palette, 1, 1);
            be(palette, static_cast<std::uint64_t>(colour.y), 1);
            be(palette, static_cast<std::uint64_t>(colour.cr), 1);
            be(palette, static_cast<std::uint64_t>(colour.cb), 1);
            be(palette, 255, 1);
            segment(pts, 0x14, palette);
            std::string lines;  // each line: 16 pixels of entry 1, then the line's end
            for (int row = 0; row < h; ++row) lines += std::string{'\0', static_cast<char>(0x80 | w), '\1', '\0', '\0'};
            std::string object;  // ODS: object 0, the first and last of its pieces
            be(object, 0, 2);
            be(object, 0, 1);
            be(object, 0xC0, 1);
            be(object, lines.size() + 4, 3);
            be(object, w, 2);
            be(object, h, 2);
            object += lines;
            segment(pts, 0x15, object);
        }
        segment(pts, 0x80, {});
    }
    return out;
}

// The colour that BT.601 reads from those numbers, where libavcodec's DVB encoder takes its colours.
rgb read_as_601(ycbcr numbers) {
    double y = (numbers.y - 16) / 219.0, cb = (numbers.cb - 128) / 224.0, cr = (numbers.cr - 128) / 224.0;
    double r = y + 2 * (1 - 0.299) * cr, b = y + 2 * (1 - 0.114) * cb;
    double g = (y - 0.299 * r - 0.114 * b) / (1 - 0.299 - 0.114);
    auto level = [](double v) { return static_cast<int>(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return {level(r), level(g), level(b)};
}

enum class bitmaps { pgs, dvb };

struct palette_case {
    char const* name;
    bitmaps kind;
    int width, height;  // the canvas
    rgb colour;         // what the palette's entry stands for
    double kr, kb;      // the matrix it was written in
};

void PrintTo(palette_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkBitmapPalettes : public ::testing::TestWithParam<palette_case> {};

// Blu-ray and DVB palettes hold Y'CbCr, written in BT.709 for HD canvases and in BT.601 for smaller
// ones: the colour comes back as it was meant, as for pictures of those sizes.
TEST_P(QuillmarkBitmapPalettes, ComeBackInTheColourMeant) {
    palette_case const& c = GetParam();
    ycbcr numbers = limited(c.colour, c.kr, c.kb);
    std::filesystem::path clip;
    if (c.kind == bitmaps::dvb) {
        // The encoder writes BT.601 Y'CbCr of the colour it is given: given this, it writes the numbers.
        rgb given = read_as_601(numbers);
        auto argb = 0xFF000000u | static_cast<std::uint32_t>(given.r << 16 | given.g << 8 | given.b);
        clip = clips::dvb_subtitle_clip(std::string{"dvb-"} + c.name, c.width, c.height, argb);
        ASSERT_FALSE(clip.empty()) << "the clip could not be made";
    } else {
        std::string stem = std::string{"pgs-"} + c.name;
        std::filesystem::path sup = clips::folder() / (stem + ".sup");
        clip = clips::folder() / (stem + ".mkv");
        std::ofstream{sup, std::ios::binary} << pgs(c.width, c.height, numbers);
        std::string command = "ffmpeg -nostdin -v error -y -i '" + sup.string() +
                              "' -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -map 0 -map 1 -c:s copy "
                              "-c:a flac '" +
                              clip.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    opened media = open_address(clip.string());
    ASSERT_TRUE(media.source);
    auto tracks = media.source.try_as<IMediaSourceTracks>();
    ASSERT_TRUE(tracks);
    describe(media.source.get());  // the tracks are known once the media opened
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, 0), S_OK);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    com_ptr<IMediaStreamSample> shown;
    while (auto sample = next_sample(media.source.get(), SampleKind::Subtitle))
        if (info_of(sample.get()).width > 0) {
            shown = sample;
            break;
        }
    ASSERT_TRUE(shown) << "no bitmap came";
    SampleInfo info = info_of(shown.get());
    EXPECT_EQ(info.canvasWidth, c.width);
    EXPECT_EQ(info.canvasHeight, c.height);
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(shown->GetData(&data, &size), S_OK);
    ASSERT_GE(size, 4u);
    EXPECT_NEAR(data[2], c.colour.r, 3);
    EXPECT_NEAR(data[1], c.colour.g, 3);
    EXPECT_NEAR(data[0], c.colour.b, 3);
    EXPECT_EQ(data[3], 255);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuillmarkBitmapPalettes,
    ::testing::Values(
        //           name   kind        canvas      colour          matrix
        palette_case{"PgsHd", bitmaps::pgs, 1920, 1080, {200, 60, 30}, 0.2126, 0.0722},
        palette_case{"PgsSd", bitmaps::pgs, 720, 576, {200, 60, 30}, 0.299, 0.114},
        palette_case{"PgsHdGreen", bitmaps::pgs, 1920, 1080, {40, 180, 90}, 0.2126, 0.0722},
        palette_case{"PgsSdGreen", bitmaps::pgs, 720, 576, {40, 180, 90}, 0.299, 0.114},
        // Wide enough for HD, though no higher than SD.
        palette_case{"PgsWideAndLow", bitmaps::pgs, 1280, 544, {200, 60, 30}, 0.2126, 0.0722},
        palette_case{"DvbHd", bitmaps::dvb, 1920, 1080, {200, 60, 30}, 0.2126, 0.0722},
        palette_case{"DvbSd", bitmaps::dvb, 720, 576, {200, 60, 30}, 0.299, 0.114},
        palette_case{"DvbHdGreen", bitmaps::dvb, 1280, 720, {40, 180, 90}, 0.2126, 0.0722}),
    [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace quillmark_test
