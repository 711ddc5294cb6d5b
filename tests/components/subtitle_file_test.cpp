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
using platform::media::IMediaSourceTracks;
using platform::media::TrackInfo;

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

struct subtitle {
    SampleInfo info;
    std::string text;
};

std::vector<subtitle> read_subtitles(IMediaStreamSource* source) {
    std::vector<subtitle> read;
    while (auto sample = next_sample(source, SampleKind::Subtitle)) {
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(sample->GetData(&data, &size), S_OK);
        read.push_back({info_of(sample.get()), std::string{reinterpret_cast<char const*>(data), size}});
    }
    return read;
}

std::vector<TrackInfo> subtitle_tracks(IMediaSourceTracks* tracks) {
    std::int32_t count = -1;
    EXPECT_EQ(tracks->GetTrackCount(SampleKind::Subtitle, &count), S_OK);
    std::vector<TrackInfo> found(static_cast<std::size_t>(std::max(0, count)));
    for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(tracks->GetTrack(SampleKind::Subtitle, i, &found[i]), S_OK);
    return found;
}

std::int32_t selected(IMediaSourceTracks* tracks) {
    std::int32_t index = -2;
    EXPECT_EQ(tracks->GetSelectedTrack(SampleKind::Subtitle, &index), S_OK);
    return index;
}

class QuillmarkSubtitleFile : public ::testing::TestWithParam<file_case> {};

// Added to media with a subtitle track of its own: the file comes after it, and its cues show at
// their times once chosen, from wherever playback is.
TEST_P(QuillmarkSubtitleFile, IsAddedAsATrackWhoseCuesShowAtTheirTimes) {
    subtitle_folder folder;
    fs::path file = folder.write(GetParam().file, GetParam().text);
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    auto tracks = media.source.try_as<IMediaSourceTracks>();
    auto files = media.source.try_as<IMediaSourceSubtitleFiles>();
    ASSERT_TRUE(tracks && files);
    std::size_t before = subtitle_tracks(tracks.get()).size();
    ASSERT_GE(before, 1u);
    std::int32_t shown = selected(tracks.get());
    // Playback is under way when the file comes.
    ASSERT_TRUE(next_sample(media.source.get(), SampleKind::Video));

    std::int32_t index = -1;
    ASSERT_EQ(files->AddSubtitleFile(hstring::from_utf8(file.string()), &index), S_OK);
    EXPECT_EQ(index, static_cast<std::int32_t>(before));
    auto after = subtitle_tracks(tracks.get());
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.back().isExternal);
    EXPECT_EQ(after.back().title.to_utf8(), GetParam().file);
    EXPECT_EQ(after.back().format.to_utf8(), GetParam().format);
    EXPECT_EQ(selected(tracks.get()), shown);  // added, not yet chosen

    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, index), S_OK);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    auto read = read_subtitles(media.source.get());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text, GetParam().shown);
    EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds), GetParam().start, 1'000);
    EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds + read[0].info.durationMicroseconds),
                GetParam().end, 1'000);
    EXPECT_EQ(read[1].text, "Second");
    // From a seek past the first cue only the second comes.
    ASSERT_EQ(media.source->Seek(2'200'000), S_OK);
    read = read_subtitles(media.source.get());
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
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    auto tracks = media.source.try_as<IMediaSourceTracks>();
    auto files = media.source.try_as<IMediaSourceSubtitleFiles>();
    ASSERT_TRUE(tracks && files);
    auto before = subtitle_tracks(tracks.get());
    std::int32_t shown = selected(tracks.get());
    ASSERT_EQ(shown, 0);
    auto own = read_subtitles(media.source.get());
    ASSERT_FALSE(own.empty());

    std::int32_t index = 7;
    hresult code = files->AddSubtitleFile(hstring::from_utf8(file.string()), &index);
    EXPECT_TRUE(failed(code));
    std::string message = hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8();
    EXPECT_NE(message.find(GetParam().file), std::string::npos) << message;
    EXPECT_EQ(index, -1);
    EXPECT_EQ(subtitle_tracks(tracks.get()).size(), before.size());
    EXPECT_EQ(selected(tracks.get()), shown);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    auto again = read_subtitles(media.source.get());
    ASSERT_EQ(again.size(), own.size());
    EXPECT_EQ(again.front().text, own.front().text);
}

INSTANTIATE_TEST_SUITE_P(Files, QuillmarkBrokenSubtitleFile, ::testing::ValuesIn(broken),
                         [](auto const& info) { return std::string{info.param.name}; });

// Sound alone has no picture to show subtitles over: the file is refused, by name.
TEST(QuillmarkSubtitleFileRefusal, ForMediaWithoutPictures) {
    subtitle_folder folder;
    fs::path file = folder.write("talk.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    opened media = open_address(clips::path("tone.flac").string());
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    auto tracks = media.source.try_as<IMediaSourceTracks>();
    auto files = media.source.try_as<IMediaSourceSubtitleFiles>();
    ASSERT_TRUE(tracks && files);
    std::int32_t index = 0;
    hresult code = files->AddSubtitleFile(hstring::from_utf8(file.string()), &index);
    EXPECT_EQ(code, E_ILLEGAL_METHOD_CALL);
    std::string message = hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8();
    EXPECT_NE(message.find("talk.srt"), std::string::npos) << message;
    EXPECT_TRUE(subtitle_tracks(tracks.get()).empty());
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
