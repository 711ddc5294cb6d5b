// Choosing among a media's tracks, its subtitles (inside it and beside it) and its speed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap_subtitle_clip.h"
#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

namespace fs = std::filesystem;

// Gets the track interface from the source itself, so a choice made through the result acts on
// media.source. A source without the interface is reported by EXPECT, since ASSERT cannot be used
// in a function that returns a value.
com_ptr<IMediaSourceTracks> tracks_of(opened const& media) {
    auto tracks = media.source.try_as<IMediaSourceTracks>();
    EXPECT_TRUE(tracks);
    describe(media.source.get());  // the tracks are known once the media opened
    return tracks;
}

// The pitch of the first channel of the sound read, by its rising zero crossings, with the frames
// and the media time the sound stands for.
struct heard {
    double hertz = 0;
    std::int64_t frames = 0;
    // -1 marks that no sample has come yet; 0 would not do, being a real media time.
    std::int64_t first_time = -1;
    std::int64_t end_time = 0;
};

// Reads whole samples until the source ends or at least most_frames have come, so the count can
// run past the limit by part of a sample. A tone rises through zero once a period: 220 crossings
// in 24,000 frames at 48,000 frames a second give 220 * 48,000 / 24,000 = 440 Hz.
heard listen(IMediaStreamSource* source, std::int64_t most_frames = INT64_MAX) {
    heard result;
    std::int64_t crossings = 0;
    // Kept from one sample to the next, so a crossing on their border is counted once. Starting at
    // 0 rather than below it keeps a sound that begins with silence from counting a crossing at
    // its first frame.
    float last = 0;
    std::int32_t rate = 0;
    while (result.frames < most_frames) {
        auto sample = next_sample(source, SampleKind::Audio);
        if (!sample) break;
        SampleInfo info = info_of(sample.get());
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(sample->GetData(&data, &size), S_OK);
        auto const* values = reinterpret_cast<float const*>(data);
        for (std::int32_t frame = 0; frame < info.frames; ++frame) {
            // The values are interleaved floats, so frame * channels lands on a frame's first
            // channel: with two channels, frame 3 starts at value 6.
            float value = values[static_cast<std::size_t>(frame) * info.channels];
            if (last < 0 && value >= 0) ++crossings;
            last = value;
        }
        if (result.first_time < 0) result.first_time = info.timeMicroseconds;
        result.end_time = info.timeMicroseconds + info.durationMicroseconds;
        result.frames += info.frames;
        rate = info.sampleRate;
    }
    // With nothing read the pitch stays 0, which fails the callers' comparisons instead of
    // dividing by zero.
    if (rate > 0 && result.frames > 0) result.hertz = crossings * static_cast<double>(rate) / result.frames;
    return result;
}

// The positions in these lists are the indexes that SelectTrack takes and selected_track gives
// back, so the order is checked along with the tags. No choice is made here: both zeros at the end
// are the source's own.
TEST(QuillmarkTracks, AreListedWithTheirTagsAndTheDefaultsChosen) {
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    auto audio = track_list(tracks.get(), SampleKind::Audio);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].language.to_utf8(), "eng");
    EXPECT_EQ(audio[0].title.to_utf8(), "Low");
    EXPECT_EQ(audio[0].format.to_utf8(), "AAC stereo");
    EXPECT_TRUE(audio[0].isDefault);
    EXPECT_EQ(audio[1].language.to_utf8(), "deu");
    EXPECT_EQ(audio[1].title.to_utf8(), "High");
    EXPECT_FALSE(audio[1].isDefault);
    auto subtitles = track_list(tracks.get(), SampleKind::Subtitle);
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(subtitles[0].format.to_utf8(), "SubRip");
    EXPECT_EQ(subtitles[0].language.to_utf8(), "eng");
    EXPECT_FALSE(subtitles[0].isExternal);
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Audio), 0);
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), 0);
    // A track's title names the track, not the media.
    EXPECT_TRUE(describe(media.source.get()).title.empty());
}

// The clip has two sound tracks and one subtitle track, so 2 and 1 are each one past the end. -1
// is refused for sound though it is the valid "off" for subtitles, where -2 is the first refused
// value below the range. Pictures offer no choice, not even 0.
TEST(QuillmarkTracks, AChoiceOutsideTheTracksIsAnInvalidArgument) {
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    for (auto [kind, index] :
         {std::pair{SampleKind::Audio, -1}, std::pair{SampleKind::Audio, 2}, std::pair{SampleKind::Subtitle, 1},
          std::pair{SampleKind::Subtitle, -2}, std::pair{SampleKind::Video, 0}}) {
        // The error details left by a refusal are fetched and dropped after each call, so that
        // they are not taken for those of a later one.
        EXPECT_EQ(tracks->SelectTrack(kind, index), E_INVALIDARG) << static_cast<int>(kind) << " " << index;
        (void)GetRestrictedErrorInfo();
    }
    TrackInfo info;
    EXPECT_EQ(tracks->GetTrack(SampleKind::Audio, 5, &info), E_INVALIDARG);
    (void)GetRestrictedErrorInfo();
    // None of the refusals may have moved the choice from the default.
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Audio), 0);
}

// The two tracks are an octave apart, 440 and 880 Hz, so the pitch alone tells which one is heard.
// Both tolerances are about two percent, far too narrow to take one for the other.
TEST(QuillmarkTracks, AnotherSoundTrackPlaysFromTheNextSeek) {
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    heard low = listen(media.source.get(), 24'000);
    EXPECT_NEAR(low.hertz, 440, 9);

    // The choice comes before the seek, because the seek is what brings in the new track's sound.
    // Reading on without it would leave open which track the next samples belong to.
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Audio, 1), S_OK);
    ASSERT_EQ(media.source->Seek(1'000'000), S_OK);
    heard high = listen(media.source.get(), 24'000);
    EXPECT_NEAR(high.hertz, 880, 18);
    EXPECT_NEAR(static_cast<double>(high.first_time), 1'000'000, 25'000);  // where playback was
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Audio), 1);
}

TEST(QuillmarkSubtitles, ComeAtTheirTimesAsStyledText) {
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    auto read = read_subtitles(media.source.get());
    ASSERT_EQ(read.size(), 2u);
    // Times count from the media's start, which the sound's priming moves by some milliseconds.
    EXPECT_EQ(read[0].text, "First line");
    EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds), 1'000'000, 30'000);
    // The shift at the start moves a line's beginning and end alike, so the duration is held to 1
    // ms while the times are given 30 ms.
    EXPECT_NEAR(static_cast<double>(read[0].info.durationMicroseconds), 1'000'000, 1'000);
    EXPECT_EQ(read[0].info.alignment, 2);
    // A width of 0 tells text from a bitmap, whose samples carry the picture's size.
    EXPECT_EQ(read[0].info.width, 0);
    EXPECT_EQ(read[1].text, "Second <i>line</i>");
    EXPECT_NEAR(static_cast<double>(read[1].info.timeMicroseconds), 2'500'000, 30'000);

    // From a seek on, only what is still to be shown comes.
    ASSERT_EQ(media.source->Seek(2'200'000), S_OK);
    // 2.2 s lies after the first line's end at 2.0 s and before the second's start at 2.5 s, so
    // just the second is left.
    auto after = read_subtitles(media.source.get());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, "Second <i>line</i>");

    // Turned off, none come; the sound and pictures are not held up by the track.
    auto tracks = tracks_of(media);
    // -1 turns the subtitles off, and the seek after it starts the reading over, so lines queued
    // under the earlier choice cannot be mistaken for new ones.
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, -1), S_OK);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    EXPECT_TRUE(read_subtitles(media.source.get()).empty());
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), -1);
    // On again, what stands at the position comes again.
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, 0), S_OK);
    // 1.5 s is in the middle of the first line, shown from 1.0 to 2.0 s. It has to come although
    // its start lies before the position, so a seek cannot go by start times alone.
    ASSERT_EQ(media.source->Seek(1'500'000), S_OK);
    auto again = read_subtitles(media.source.get());
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].text, "First line");
}

// The subtitle track is on by default here, yet its samples are never asked for. A source that
// waited for room in a full subtitle queue would stop before both other streams end; the exact
// count of 100 pictures also shows that none was dropped on the way.
TEST(QuillmarkSubtitles, UnreadDoNotHoldUpTheSoundAndPictures) {
    opened media = open_address(clips::path("tracks.mkv").string());
    ASSERT_TRUE(media.source);
    playthrough played = play_through(media.source.get());
    EXPECT_FALSE(played.error);
    EXPECT_TRUE(played.audio.ended && played.video.ended);
    EXPECT_EQ(played.video.samples, 100);
}

struct start_case {
    char const* name;
    char const* clip;
    // The index of the track expected to be on, or -1 for none.
    std::int32_t shown;
};

class QuillmarkSubtitleStart : public ::testing::TestWithParam<start_case> {};

// Shown at the start: the track flagged default, else only a track that is the only one and forced.
TEST_P(QuillmarkSubtitleStart, FollowsTheFlags) {
    opened media = open_address(clips::path(GetParam().clip).string());
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    // Checked first, so that a -1 below means the track was there and not chosen, rather than not
    // found.
    EXPECT_EQ(track_list(tracks.get(), SampleKind::Subtitle).size(), 1u);
    EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), GetParam().shown);
}

// The last argument turns each case's name into the end of its test's name, so the names must be
// unique and hold letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Generated, QuillmarkSubtitleStart,
                         ::testing::Values(start_case{"Default", "tracks.mkv", 0},
                                           start_case{"Unflagged", "subtitle-plain.mkv", -1},
                                           start_case{"OnlyAndForced", "subtitle-forced.mkv", 0}),
                         [](auto const& info) { return std::string{info.param.name}; });

// A folder with a copy of a clip and a subtitle file of the same name beside it.
struct sidecar_folder {
    // Declared before media, whose initialiser uses it; members are initialised in the order of
    // their declaration.
    fs::path path = clips::folder() / "sidecar";
    fs::path media = path / "movie.mp4";

    // The folder's name is fixed, so only one of these may live at a time: a second would share
    // its files and the first to go would delete them. The copy may overwrite what an interrupted
    // run left behind.
    explicit sidecar_folder(std::string const& srt, std::string const& extension = ".srt") {
        fs::create_directories(path);
        fs::copy_file(clips::path("av.mp4"), media, fs::copy_options::overwrite_existing);
        // Binary mode writes the bytes as given, which the encoding tests depend on. The unnamed
        // stream closes at the end of the statement, so the file is complete before a test opens
        // the clip.
        std::ofstream{path / ("movie" + extension), std::ios::binary} << srt;
    }
    // The overload with an error code is used because a destructor must not throw. Tests declare
    // the folder before the opened media, so the source is released before its files go.
    ~sidecar_folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// One cue from 0.5 to 1.5 s. The bytes C3 A9 are the UTF-8 form of é.
std::string const cafe_srt = "1\n00:00:00,500 --> 00:00:01,500\nCaf\xC3\xA9 <b>ouvert</b>\n";

// The same clip is opened by its path and as a stream, and both ways must find the file beside it.
// Having no flags, the outside track is still on from the start.
TEST(QuillmarkSidecar, IsFoundBesideALocalFileAndShown) {
    sidecar_folder folder{cafe_srt};
    for (bool as_stream : {false, true}) {
        SCOPED_TRACE(as_stream ? "picked" : "typed");
        opened media = as_stream ? open_stream(folder.media) : open_address(folder.media.string());
        ASSERT_TRUE(media.source);
        auto tracks = tracks_of(media);
        auto subtitles = track_list(tracks.get(), SampleKind::Subtitle);
        ASSERT_EQ(subtitles.size(), 1u);
        EXPECT_TRUE(subtitles[0].isExternal);
        EXPECT_EQ(subtitles[0].title.to_utf8(), "movie.srt");
        EXPECT_EQ(subtitles[0].format.to_utf8(), "SubRip");
        EXPECT_EQ(selected_track(tracks.get(), SampleKind::Subtitle), 0);
        auto read = read_subtitles(media.source.get());
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].text, "Caf\xC3\xA9 <b>ouvert</b>");
        EXPECT_NEAR(static_cast<double>(read[0].info.timeMicroseconds), 500'000, 1'000);
        // Queued again from a seek's position.
        ASSERT_EQ(media.source->Seek(1'000'000), S_OK);
        // 1.0 s is inside the cue, so it comes again; the seek to 1.6 s is past its end at 1.5 s
        // and brings nothing.
        EXPECT_EQ(read_subtitles(media.source.get()).size(), 1u);
        ASSERT_EQ(media.source->Seek(1'600'000), S_OK);
        EXPECT_TRUE(read_subtitles(media.source.get()).empty());
    }
}

// A lone E9 before a line break is not valid UTF-8, so the text has to be read another way. In
// Windows Latin it is é, which comes out as the UTF-8 bytes C3 A9.
TEST(QuillmarkSidecar, InAnOlderEncodingIsReadAsWindowsLatin) {
    sidecar_folder folder{"1\n00:00:00,500 --> 00:00:01,500\nCaf\xE9\n"};
    opened media = open_address(folder.media.string());
    ASSERT_TRUE(media.source);
    auto read = read_subtitles(media.source.get());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, "Caf\xC3\xA9");
}

// Each part has its own block, so the first folder is deleted before the second is made. Otherwise
// the .vtt file would still lie beside the clip when the broken .srt is tried.
TEST(QuillmarkSidecar, OfOtherKindsAndBrokenOnesAreTakenOrPassedOver) {
    {
        sidecar_folder folder{"WEBVTT\n\n00:00.500 --> 00:01.500\nFrom <b>WebVTT</b>\n", ".vtt"};
        opened media = open_address(folder.media.string());
        ASSERT_TRUE(media.source);
        auto read = read_subtitles(media.source.get());
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].text, "From <b>WebVTT</b>");
    }
    {
        // Not subtitles at all: the media plays without them.
        sidecar_folder folder{std::string(4096, '\x01'), ".srt"};
        opened media = open_address(folder.media.string());
        ASSERT_TRUE(media.source);
        auto tracks = tracks_of(media);
        // The broken file must not be offered as a track without lines either.
        EXPECT_TRUE(track_list(tracks.get(), SampleKind::Subtitle).empty());
        EXPECT_FALSE(play_through(media.source.get()).error);
    }
}

// The server hands out the very folder that holds movie.srt, so the file could be had by asking.
TEST(QuillmarkSidecar, IsNotLookedForBesideAnAddress) {
    sidecar_folder folder{cafe_srt};
    test_support::loopback_http_server server{folder.path};
    opened media = open_address(server.url("movie.mp4"));
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    EXPECT_TRUE(track_list(tracks.get(), SampleKind::Subtitle).empty());
    // The empty list alone would also result from a request that failed; the server's record shows
    // that none was made.
    for (auto const& request : server.requests()) EXPECT_EQ(request.find("movie.srt"), std::string::npos);
}

// The clip is ten seconds long with 480,000 frames. At speed 2 about 240,000 frames come, give or
// take 7,200, and at 0.5 about 960,000, give or take 28,800. Plain resampling would give the same
// counts but move the pitch to 880 or 220 Hz.
TEST(QuillmarkSpeed, TwiceAsFastHalvesTheSoundAndKeepsItsPitch) {
    for (double speed : {2.0, 0.5}) {
        SCOPED_TRACE(speed);
        opened media = open_address(clips::path("tone10.flac").string());
        ASSERT_TRUE(media.source);
        OutputFormat format;
        format.playbackRate = speed;
        // Set before the first sample is read, so that the whole clip is counted at one speed.
        ASSERT_EQ(media.source->SetOutputFormat(format), S_OK);
        heard sound = listen(media.source.get());
        EXPECT_NEAR(static_cast<double>(sound.frames), 480'000 / speed, 480'000 / speed * 0.03);
        EXPECT_NEAR(sound.hertz, 440, 9);
        // The samples' times stay the media's own.
        EXPECT_NEAR(static_cast<double>(sound.end_time), 10'000'000, 150'000);
    }
}

// The bounds 0.5 and 2 themselves are accepted, as the test above shows. NaN is tried because it
// compares false with both bounds: a check that only asks whether the speed is below one or above
// the other would let it pass.
TEST(QuillmarkSpeed, OutsideHalfToTwiceIsAnInvalidArgument) {
    opened media = open_address(clips::path("tone.flac").string());
    ASSERT_TRUE(media.source);
    for (double speed : {0.0, 0.25, 2.5, std::nan("")}) {
        OutputFormat format;
        format.playbackRate = speed;
        EXPECT_EQ(media.source->SetOutputFormat(format), E_INVALIDARG) << speed;
        (void)GetRestrictedErrorInfo();
    }
}

}  // namespace
}  // namespace quillmark_test

namespace quillmark_test {
namespace {

TEST(QuillmarkSubtitles, BitmapsComeAsPicturesOnTheirCanvas) {
    auto clip = clips::bitmap_subtitle_clip();
    ASSERT_FALSE(clip.empty()) << "the clip could not be made";
    opened media = open_address(clip.string());
    ASSERT_TRUE(media.source);
    auto tracks = tracks_of(media);
    auto subtitles = track_list(tracks.get(), SampleKind::Subtitle);
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(subtitles[0].format.to_utf8(), "DVB");
    // The track is chosen outright and the seek starts the reading over, so the test does not
    // depend on whether the clip's track is on from the start.
    ASSERT_EQ(tracks->SelectTrack(SampleKind::Subtitle, 0), S_OK);
    ASSERT_EQ(media.source->Seek(0), S_OK);
    auto read = read_subtitles(media.source.get());
    ASSERT_FALSE(read.empty());
    auto const& shown = read.front();
    EXPECT_NEAR(static_cast<double>(shown.info.timeMicroseconds), 500'000, 30'000);
    EXPECT_EQ(shown.info.width, clips::bitmap_width);
    EXPECT_EQ(shown.info.height, clips::bitmap_height);
    EXPECT_EQ(shown.info.left, clips::bitmap_left);
    EXPECT_EQ(shown.info.top, clips::bitmap_top);
    EXPECT_EQ(shown.info.canvasWidth, 720);
    EXPECT_EQ(shown.info.canvasHeight, 576);
    // For a bitmap the text field carries the picture's bytes, stride times height of them. This
    // must hold before pixel reads at computed offsets.
    ASSERT_EQ(shown.text.size(), static_cast<std::size_t>(shown.info.stride) * shown.info.height);
    // Rows are stride bytes apart and pixels four, so the pixel at (2, 1) starts at stride + 8.
    // The stride may be larger than the width times four, so the width is not used here.
    auto pixel = [&](int x, int y) {
        return shown.text.substr(static_cast<std::size_t>(y * shown.info.stride + x * 4), 4);
    };
    // DVB keeps its colours as luma and chroma: red comes back within a step or two.
    auto left = pixel(0, 0);
    // Plain char may be signed, and 255 would then read as -1 and fail the comparisons.
    auto byte = [&](int i) { return static_cast<unsigned char>(left[static_cast<std::size_t>(i)]); };
    EXPECT_TRUE(byte(0) < 16 && byte(1) < 16 && byte(2) > 240 && byte(3) == 255)
        << "left half: opaque red, as B, G, R, A: " << int(byte(0)) << " " << int(byte(1)) << " " << int(byte(2)) << " "
        << int(byte(3));
    EXPECT_EQ(static_cast<unsigned char>(pixel(clips::bitmap_width - 1, 0)[3]), 0) << "right half: see-through";
    // What follows takes it away: an empty text, or the bitmap's own end.
    if (read.size() > 1) {
        EXPECT_EQ(read[1].info.width, 0);
        EXPECT_TRUE(read[1].text.empty());
    } else {
        EXPECT_GT(shown.info.durationMicroseconds, 0);
    }
}

}  // namespace
}  // namespace quillmark_test
