// Subtitle files added by hand to the media that plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

namespace fs = std::filesystem;
using platform::media::IMediaSourceSubtitleFiles;

// A folder of subtitle files the test writes, away from the media so that none is found beside it.
struct subtitle_folder {
    fs::path path = clips::folder() / "added-subtitles";

    subtitle_folder() { fs::create_directories(path); }
    ~subtitle_folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path write(std::string const& name, std::string const& text) const {
        std::ofstream{path / name, std::ios::binary} << text;
        return path / name;
    }
};

std::string const ass_header =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

struct file_case {
    char const* name;
    char const* file;
    std::string text;
    char const* format;
    char const* shown;  // the first cue's text as it comes out
    std::int64_t start, end;  // microseconds
};

file_case const files[] = {
    {"SubRip", "talk.srt",
     "1\n00:00:01,000 --> 00:00:02,000\nFrom <i>SubRip</i>\n\n2\n00:00:02,500 --> 00:00:03,000\nSecond\n", "SubRip",
     "From <i>SubRip</i>", 1'000'000, 2'000'000},
    {"Script", "talk.ass",
     ass_header + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,From {\\i1}ASS{\\i0}\n"
                  "Dialogue: 0,0:00:02.50,0:00:03.00,Default,,0,0,0,,Second\n",
     "ASS", "From <i>ASS</i>", 1'000'000, 2'000'000},
    {"WebVTT", "talk.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nFrom <b>WebVTT</b>\n\n00:02.500 --> 00:03.000\nSecond\n",
     "WebVTT", "From <b>WebVTT</b>", 1'000'000, 2'000'000},
    {"MicroDvd", "talk.sub", "{1}{1}25\n{25}{50}From MicroDVD\n{62}{75}Second\n", "MicroDVD",
     "From MicroDVD", 1'000'000, 2'000'000},
};

// A clip opened, with the interfaces a subtitle file goes through; null ones when it did not open.
struct with_tracks {
    opened media;
    com_ptr<IMediaSourceTracks> tracks;
    com_ptr<IMediaSourceSubtitleFiles> files;
    IMediaStreamSource* source() const { return media.source.get(); }
};

with_tracks open_with_tracks(char const* clip) {
    with_tracks opened_clip{open_address(clips::path(clip).string()), nullptr, nullptr};
    if (!opened_clip.media.source) return opened_clip;
    describe(opened_clip.media.source.get());  // the tracks are known once the media opened
    opened_clip.tracks = opened_clip.media.source.try_as<IMediaSourceTracks>();
    opened_clip.files = opened_clip.media.source.try_as<IMediaSourceSubtitleFiles>();
    return opened_clip;
}

class QuillmarkSubtitleFile : public ::testing::TestWithParam<file_case> {};

// Added to media with a subtitle track of its own: the file comes after it, and its cues show at
// their times once chosen, from wherever playback is.
TEST_P(QuillmarkSubtitleFile, IsAddedAsATrackWhoseCuesShowAtTheirTimes) {
    subtitle_folder folder;
    fs::path file = folder.write(GetParam().file, GetParam().text);
    with_tracks media = open_with_tracks("tracks.mkv");
    ASSERT_TRUE(media.tracks && media.files);
    auto const& tracks = media.tracks;
    auto const& files = media.files;
    std::size_t before = track_list(tracks.get(), SampleKind::Subtitle).size();
    ASSERT_GE(before, 1u);
    std::int32_t shown = selected_track(tracks.get(), SampleKind::Subtitle);
    // Playback is under way when the file comes.
    ASSERT_TRUE(next_sample(media.source(), SampleKind::Video));

    std::int32_t index = -1;
    ASSERT_EQ(files->AddSubtitleFile(hstring::from_utf8(file.string()), &index), S_OK);
    EXPECT_EQ(index, static_cast<std::int32_t>(before));
    auto after = track_list(tracks.get(), SampleKind::Subtitle);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.back().isExternal);
    EXPECT_EQ(after.back().title.to_utf8(), GetParam().file);
    EXPECT_EQ(after.back().format.to_utf8(), GetParam().format);
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), shown);  // added, not yet chosen

    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, index), S_OK);
    ASSERT_EQ(media.source()->Seek(0), S_OK);
    auto read = read_subtitles(media.source());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text, GetParam().shown);
    EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds), GetParam().start, 1'000);
    EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds + read[0].info.durationMicroseconds),
                GetParam().end, 1'000);
    EXPECT_EQ(read[1].text, "Second");
    // From a seek past the first cue only the second comes.
    ASSERT_EQ(media.source()->Seek(2'200'000), S_OK);
    read = read_subtitles(media.source());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, "Second");
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuillmarkSubtitleFile, ::testing::ValuesIn(files),
                         [](auto const& info) { return std::string{info.param.name}; });

struct broken_case {
    char const* name;
    char const* file;
    std::string text;  // none written when empty and `missing`
    bool missing = false;
};

broken_case const broken[] = {
    {"NotSubtitles", "noise.srt", std::string(4096, '\x01')},
    {"Empty", "empty.vtt", ""},
    {"NoCues", "header.ass", ass_header},
    {"Missing", "gone.srt", "", true},
    {"UnknownKind", "notes.txt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n"},
};

class QuillmarkBrokenSubtitleFile : public ::testing::TestWithParam<broken_case> {};

// Refused with a message that names the file; the tracks and the one shown stay as they were, and
// the media plays on with its own subtitles.
TEST_P(QuillmarkBrokenSubtitleFile, ChangesNothing) {
    subtitle_folder folder;
    fs::path file = folder.path / GetParam().file;
    if (!GetParam().missing) folder.write(GetParam().file, GetParam().text);
    with_tracks media = open_with_tracks("tracks.mkv");
    ASSERT_TRUE(media.tracks && media.files);
    auto const& tracks = media.tracks;
    auto const& files = media.files;
    auto before = track_list(tracks.get(), SampleKind::Subtitle);
    std::int32_t shown = selected_track(tracks.get(), SampleKind::Subtitle);
    ASSERT_EQ(shown, 0);
    auto own = read_subtitles(media.source());
    ASSERT_FALSE(own.empty());

    std::int32_t index = 7;
    hresult code = files->AddSubtitleFile(hstring::from_utf8(file.string()), &index);
    EXPECT_TRUE(failed(code));
    std::string message = hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8();
    EXPECT_NE(message.find(GetParam().file), std::string::npos) << message;
    EXPECT_EQ(index, -1);
    EXPECT_EQ(track_list(tracks.get(), SampleKind::Subtitle).size(), before.size());
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), shown);
    ASSERT_EQ(media.source()->Seek(0), S_OK);
    auto again = read_subtitles(media.source());
    ASSERT_EQ(again.size(), own.size());
    EXPECT_EQ(again.front().text, own.front().text);
}

INSTANTIATE_TEST_SUITE_P(Files, QuillmarkBrokenSubtitleFile, ::testing::ValuesIn(broken),
                         [](auto const& info) { return std::string{info.param.name}; });

// Sound alone has no picture to show subtitles over: the file is refused, by name.
TEST(QuillmarkSubtitleFileRefusal, ForMediaWithoutPictures) {
    subtitle_folder folder;
    fs::path file = folder.write("talk.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    with_tracks media = open_with_tracks("tone.flac");
    ASSERT_TRUE(media.tracks && media.files);
    auto const& tracks = media.tracks;
    auto const& files = media.files;
    std::int32_t index = 0;
    hresult code = files->AddSubtitleFile(hstring::from_utf8(file.string()), &index);
    EXPECT_EQ(code, E_ILLEGAL_METHOD_CALL);
    std::string message = hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8();
    EXPECT_NE(message.find("talk.srt"), std::string::npos) << message;
    EXPECT_TRUE(track_list(tracks.get(), SampleKind::Subtitle).empty());
}

}  // namespace
}  // namespace quillmark_test

namespace quillmark_test {
namespace {

// A subtitle file typed or picked as media does not open: the message says where it belongs.
TEST(QuillmarkSubtitleFileRefusal, AsMediaOfItsOwn) {
    subtitle_folder folder;
    fs::path file = folder.write("talk.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    for (bool as_stream : {false, true}) {
        SCOPED_TRACE(as_stream ? "picked" : "typed");
        opened media = as_stream ? open_stream(file) : open_address(file.string());
        ASSERT_TRUE(media.error);
        EXPECT_EQ(media.error->message,
                  "\u201Ctalk.srt\u201D is a subtitle file: drop it on a playing video, or use Load subtitle "
                  "file\u2026 in the tracks menu.");
    }
}

}  // namespace
}  // namespace quillmark_test
