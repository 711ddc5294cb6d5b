// What the component tells of a media besides its samples: its cover and its artist and album.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

using platform::media::CoverFormat;
using platform::media::CoverInfo;
using platform::media::IMediaSourceCover;

struct cover {
    hresult code = E_FAIL;
    CoverInfo info;
    std::vector<std::uint8_t> bytes;
};

cover cover_of(IMediaStreamSource* source) {
    auto covers = com_ptr<IMediaStreamSource>{source}.try_as<IMediaSourceCover>();
    EXPECT_TRUE(covers);
    cover found;
    if (!covers) return found;
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    found.code = covers->GetCover(&found.info, &data, &size);
    if (data) found.bytes.assign(data, data + size);
    return found;
}

std::string start_of(std::vector<std::uint8_t> const& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size()))};
}

TEST(QuillmarkCover, IsThePictureInsideTheMediaOrBesideItWithTheArtistAndAlbum) {
    struct Case {
        char const* clip;
        bool has_cover;
        CoverFormat format;
        int width, height;
        char const* artist;
        char const* album;
        char const* title;
    };
    Case const cases[] = {
        {"cover.flac", true, CoverFormat::Jpeg, 300, 200, "Ada Artist", "Red Album", "Cover Song"},
        {"cover.mp3", true, CoverFormat::Png, 200, 300, "Mp Three", "Green Album", ""},
        {"cover.m4a", true, CoverFormat::Jpeg, 240, 240, "Em Four", "Blue Album", ""},
        // A picture that does not decode is no cover; the tags are still read.
        {"broken-cover.mp3", false, CoverFormat::Jpeg, 0, 0, "Mp Three", "Green Album", ""},
        {"tags/tags.flac", false, CoverFormat::Jpeg, 0, 0, "Tag Artist", "Tag Album", ""},
        // Beside the file, its name in any case.
        {"beside/plain.flac", true, CoverFormat::Jpeg, 160, 90, "", "", ""},
        // A pipe, text and a picture too large to be a cover are passed over, without waiting.
        {"no-cover/plain.flac", false, CoverFormat::Jpeg, 0, 0, "", "", ""},
        {"tone.flac", false, CoverFormat::Jpeg, 0, 0, "", "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.clip);
        for (bool as_stream : {false, true}) {
            SCOPED_TRACE(as_stream ? "through a stream" : "by its path");
            auto path = clips::path(c.clip);
            opened media = as_stream ? open_stream(path) : open_address(path.string());
            ASSERT_TRUE(media.source);
            MediaDescription description = describe(media.source.get());
            // The cover is never taken for the media's pictures.
            EXPECT_TRUE(description.hasAudio);
            EXPECT_FALSE(description.hasVideo);
            EXPECT_EQ(description.artist.to_utf8(), c.artist);
            EXPECT_EQ(description.album.to_utf8(), c.album);
            EXPECT_EQ(description.title.to_utf8(), c.title);
            cover found = cover_of(media.source.get());
            if (!c.has_cover) {
                EXPECT_EQ(found.code, S_FALSE);
                EXPECT_TRUE(found.bytes.empty());
                continue;
            }
            ASSERT_EQ(found.code, S_OK);
            EXPECT_EQ(found.info.format, c.format);
            EXPECT_EQ(found.info.width, c.width);
            EXPECT_EQ(found.info.height, c.height);
            // The picture whole, as a file of its kind begins.
            EXPECT_EQ(start_of(found.bytes, 3), c.format == CoverFormat::Png ? "\x89PN" : "\xFF\xD8\xFF");
        }
    }
}

TEST(QuillmarkCover, LeavesAMovieItsOwnPictures) {
    opened media = open_address(clips::path("video-cover.mp4").string());
    ASSERT_TRUE(media.source);
    MediaDescription description = describe(media.source.get());
    EXPECT_TRUE(description.hasVideo);
    EXPECT_EQ(description.video.width, 320);
    EXPECT_EQ(description.video.height, 240);
    cover found = cover_of(media.source.get());
    ASSERT_EQ(found.code, S_OK);
    EXPECT_EQ(found.info.width, 64);
    // Its pictures are the movie's, not the cover's.
    std::vector<SampleInfo> pictures;
    while (pictures.size() < 3)
        if (auto sample = next_sample(media.source.get(), SampleKind::Video))
            pictures.push_back(info_of(sample.get()));
        else
            break;
    ASSERT_EQ(pictures.size(), 3u);
    for (auto const& picture : pictures) EXPECT_EQ(picture.width * 240, picture.height * 320);
}

}  // namespace
}  // namespace quillmark_test
