/*
 * Plays generated clips through the page, with the packaged component and the playback engine, and
 * checks what comes out: pictures, sound, states, the end event and dialogs. Media arrives as a
 * typed path, as a picked file or from a loopback HTTP server that can cut, stall or pause the
 * connection. A test gives the address, runs the UI queue until playback ends or a dialog shows,
 * and then reads the totals of the headless output. SetUp turns on fast playback, which lies
 * outside the fixture and is therefore turned off again in TearDown.
 */
#include <algorithm>
#include <fstream>

#include "generated_clips.h"
#include "page_fixture.h"
#include "platform/headless/headless_media.h"
#include "tests/support/loopback_http_server.h"

namespace page_tests {
namespace {

// GoogleTest takes ownership of the environment, so the new has no matching delete here.
// Initialising this variable is what registers it, before the tests are run.
const auto cleanup = ::testing::AddGlobalTestEnvironment(new clips::Cleanup);

// The page with the real media-source component of the package and the playback engine behind the
// media element, playing as fast as decoding allows.
class PlaybackThroughPage : public ::testing::Test {
protected:
    void SetUp() override {
        package_folder::set(TEST_PACKAGE_DIR);
        headless::picker().reset();
        headless::dialogs().reset();
        headless::media().reset();
        headless::media().fast(true);
        page = make<MainPage>();
        textBox = find_element<xaml::TextBox>(page);
        openButton = find_element<xaml::AppBarButton>(page);
        mediaElement = find_element<media::MediaElement>(page);
        // Joins the element to the output whose totals the tests read back with
        // headless::media().read().
        mediaElement->output(headless::media().output());
        // The handler captures the fixture, so it must not run once the fixture is gone. It counts
        // ends and does not just note one, which lets a test insist on exactly one.
        mediaElement->MediaEnded(make_delegate<xaml::RoutedEventHandler>([this](IInspectable*, auto*) { ++ended; }));
    }
    void TearDown() override {
        // The fixture's references go before the drain, so that work queued by their release, and
        // events already waiting, run while ended and states still exist.
        page = nullptr;
        mediaElement = nullptr;
        ui_dispatcher::main().run_pending();
        headless::media().fast(false);
        headless::dialogs().reset();
    }

    void typeAndEnter(std::string const& address) {
        textBox->Text(hstring::from_utf8(address));
        textBox->raise_key_up(xaml::VirtualKey::Enter);
    }
    // Runs the UI until playback ended or a dialog showed.
    void untilEndedOrDialog() {
        // A dialog has to stop the wait as well, since media that fails would otherwise be waited
        // on for an end that does not come. The caller tells the two outcomes apart afterwards.
        ui_dispatcher::main().run_until([&] { return ended > 0 || headless::dialogs().showing(); });
    }
    // Searches from the page at each call, so it can be used only while the page is held.
    bool paneOpen() { return find_element<xaml::SplitView>(page)->IsPaneOpen(); }
    // Every state the element goes through from now on.
    std::vector<media::MediaElementState> const& recordStates() {
        // Call this before giving the address, or the first states are missed, and only once in a
        // test, since each call adds a handler and a second one would record every change twice.
        // The returned reference is to the fixture's own vector, which goes on growing while the
        // queue runs.
        mediaElement->CurrentStateChanged(make_delegate<xaml::RoutedEventHandler>(
            [this](IInspectable*, auto*) { states.push_back(mediaElement->CurrentState()); }));
        return states;
    }
    // The second switch of the pane: "Audio only".
    com_ptr<xaml::ToggleSwitch> audioOnlySwitch() {
        // The switches are told apart by position alone, which relies on collect listing them in
        // document order. With any number other than two the position would mean nothing, so the
        // answer is null.
        std::vector<com_ptr<IInspectable>> all;
        collect(page, all);
        std::vector<com_ptr<xaml::ToggleSwitch>> switches;
        for (auto const& node : all)
            if (auto toggle = node.try_as<xaml::ToggleSwitch>()) switches.push_back(toggle);
        return switches.size() == 2 ? switches[1] : nullptr;
    }

    com_ptr<MainPage> page;
    com_ptr<xaml::TextBox> textBox;
    com_ptr<xaml::AppBarButton> openButton;
    com_ptr<media::MediaElement> mediaElement;
    int ended = 0;
    std::vector<media::MediaElementState> states;
};

TEST_F(PlaybackThroughPage, ATypedPathPlaysPicturesAndSoundToTheEnd) {
    auto clip = clips::video_with_audio();
    // An empty path means that no clip was made. Stopping here reports that cause and not a
    // puzzling playback failure further on.
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    typeAndEnter(clip.string());
    untilEndedOrDialog();
    // The message follows the pointer only when the check has failed, which is when there is a
    // dialog to follow it to.
    EXPECT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
    EXPECT_EQ(ended, 1);
    // The pane closes when media opens, so this tells a real open from a page that did nothing.
    EXPECT_FALSE(paneOpen());
    auto output = headless::media().read();
    // The clip lasts two seconds, so 50 pictures are 25 a second; with the margin, 48 to 52 pass.
    EXPECT_NEAR(static_cast<double>(output.pictures), 50, 2);
    EXPECT_EQ(output.lastWidth, 320);
    EXPECT_EQ(output.lastHeight, 240);
    // Frames divided by the rate give seconds: at 48000 frames a second, for example, 96000 frames
    // make 2.0.
    EXPECT_NEAR(static_cast<double>(output.audioFrames) / output.audioSampleRate, 2.0, 0.1);
    EXPECT_GT(output.audioPeak, 0.02) << "the tone, at the default volume";
    // The duration counts microseconds, so this is the same two seconds, give or take a tenth.
    EXPECT_NEAR(static_cast<double>(mediaElement->NaturalDuration()), 2'000'000, 100'000);
}

// A subtitle file given to the video that plays becomes its chosen subtitle track, told as "Tracks";
// one that is no subtitles, or one given while nothing plays, is refused and changes nothing.
TEST_F(PlaybackThroughPage, ASubtitleFileAddedToThePlayingVideoIsChosenAndTold) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    auto added = clips::folder() / "added.srt";
    auto broken = clips::folder() / "broken.srt";
    // Each stream is a temporary that closes with its statement, so both files are complete before
    // they are added. The cue runs from 0.5 to 1.5 seconds, inside the two seconds of the clip.
    std::ofstream{added} << "1\n00:00:00,500 --> 00:00:01,500\nAdded\n";
    std::ofstream{broken} << std::string(2048, '\x01');
    EXPECT_THROW(mediaElement->AddSubtitleFile(hstring::from_utf8(added.string())), hresult_error)
        << "nothing plays yet";
    EXPECT_TRUE(mediaElement->SubtitleTracks().empty());
    int told = 0;
    // Adds 1 for a change of the property "Tracks" and 0 for any other.
    mediaElement->observe_properties([&](std::u16string_view property) { told += property == u"Tracks"; });
    typeAndEnter(clip.string());
    // A subtitle file is taken only once media is open, so the wait ends at the first playing or
    // paused state and not at the end of the clip. The end and a dialog are accepted too, so that
    // a quick finish or a failure does not keep the test waiting.
    ui_dispatcher::main().run_until([&] {
        auto state = mediaElement->CurrentState();
        return state == media::MediaElementState::Playing || state == media::MediaElementState::Paused ||
               ended > 0 || headless::dialogs().showing();
    });
    ASSERT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
    // The starting values are taken after the open, so that tracks and notices that came with the
    // clip itself are not put down to the added file.
    std::size_t before = mediaElement->SubtitleTracks().size();
    int shown = mediaElement->SubtitleTrackIndex();
    int told_before = told;

    // EXPECT_THROW would not let the message be examined, and the message must name the refused
    // file. If nothing is thrown, ADD_FAILURE reports it.
    try {
        mediaElement->AddSubtitleFile(hstring::from_utf8(broken.string()));
        ADD_FAILURE() << "a file that is no subtitles was taken";
    } catch (hresult_error const& error) {
        EXPECT_NE(error.message().to_utf8().find("broken.srt"), std::string::npos) << error.message().to_utf8();
    }
    EXPECT_EQ(mediaElement->SubtitleTracks().size(), before);
    EXPECT_EQ(mediaElement->SubtitleTrackIndex(), shown);

    std::int32_t index = mediaElement->AddSubtitleFile(hstring::from_utf8(added.string()));
    // Indexes start at 0 and the new track goes last, so its index equals the old count: with no
    // tracks before, it is 0.
    EXPECT_EQ(index, static_cast<std::int32_t>(before));
    ASSERT_EQ(mediaElement->SubtitleTracks().size(), before + 1);
    EXPECT_TRUE(mediaElement->SubtitleTracks().back().isExternal);
    EXPECT_EQ(mediaElement->SubtitleTracks().back().title.to_utf8(), "added.srt");
    EXPECT_EQ(mediaElement->SubtitleTrackIndex(), index);
    // At least one more notice is required; how many there are is left open.
    EXPECT_GT(told, told_before) << "the new track was not told";
}

TEST_F(PlaybackThroughPage, APickedFilePlaysTheSame) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    openButton->raise_click();
    // No run_pending is needed after the answer, because the wait that follows runs the queue and
    // with it the rest of the open.
    headless::picker().answer_with_file(clip);
    untilEndedOrDialog();
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(static_cast<double>(headless::media().read().pictures), 50, 2);
}

TEST_F(PlaybackThroughPage, AudioOnlyShowsNoPictures) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(audioOnlySwitch());
    // Set before the address is entered, because the switches are read when the media is opened; a
    // later change would not reach this playback.
    audioOnlySwitch()->IsOn(true);
    typeAndEnter(clip.string());
    untilEndedOrDialog();
    EXPECT_EQ(ended, 1);
    // Zero pictures alone could also mean that nothing played. The end event and the audio frames
    // rule that out.
    EXPECT_EQ(headless::media().read().pictures, 0u);
    EXPECT_GT(headless::media().read().audioFrames, 0);
}

TEST_F(PlaybackThroughPage, MediaWithoutSoundIsShownAndAudioOnlyRefusesIt) {
    auto clip = clips::video_only();
    ASSERT_FALSE(clip.empty());
    typeAndEnter(clip.string());
    untilEndedOrDialog();
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(static_cast<double>(headless::media().read().pictures), 25, 2);

    audioOnlySwitch()->IsOn(true);
    typeAndEnter(clip.string());
    // There is no wait here, and untilEndedOrDialog would be none: ended is still 1 from the first
    // clip, so it would return at once. The dialog has to be up by the time the key event returns.
    ASSERT_TRUE(headless::dialogs().showing());
    EXPECT_EQ(*headless::dialogs().showing(), u"Cannot open media");
}

TEST_F(PlaybackThroughPage, InputsThatAreNoMediaEndInADialogThatSaysWhy) {
    struct Case {
        std::string address;
        std::string sentence;
    };
    auto missing = clips::folder() / "no-such-clip.mp4";
    for (auto const& [address, sentence] : std::vector<Case>{
             {missing.string(), "The file \u201C" + missing.string() + "\u201D could not be found."},
             {clips::text_file().string(),
              "\u201C" + clips::text_file().string() + "\u201D is not a media file the player can read."},
         }) {
        // Without the reset, the dialog of the case before would satisfy the assertion below.
        headless::dialogs().reset();
        typeAndEnter(address);
        ASSERT_TRUE(headless::dialogs().showing()) << address;
        // A search backwards from position 0 can match only there, so the result 0 means that the
        // text begins with the sentence. Whatever follows it in the dialog is not checked.
        EXPECT_EQ(headless::dialogs().showing()->to_utf8().rfind(sentence, 0), 0u) << headless::dialogs().showing()->to_utf8();
        // Nothing opened, so the pane must still be open for another try.
        EXPECT_TRUE(paneOpen());
    }
}

TEST_F(PlaybackThroughPage, AnAddressServedOverHttpPlaysToTheEnd) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    // The server is given the clip's folder, so the address needs only the file name. As a local
    // variable it is gone before TearDown runs, by which time playback has ended.
    test_support::loopback_http_server server{clip.parent_path()};
    typeAndEnter(server.url(clip.filename().string()));
    untilEndedOrDialog();
    EXPECT_FALSE(headless::dialogs().showing());
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(static_cast<double>(headless::media().read().pictures), 50, 2);
}

TEST_F(PlaybackThroughPage, AddressesThatFailShowWhyInBoundedTime) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    test_support::loopback_http_server server{clip.parent_path()};
    struct Case {
        std::string address;
        std::string sentence;
    };
    // A port that refuses connections, so that the second case fails before any HTTP answer, while
    // the first reaches a server that lacks the file.
    auto closed = "127.0.0.1:" + std::to_string(test_support::loopback_http_server::closed_port());
    for (auto const& [address, sentence] : std::vector<Case>{
             {server.url("nothing-here.mp4"),
              "The server 127.0.0.1:" + std::to_string(server.port()) + " has nothing at this address (404)."},
             {"http://" + closed + "/clip.mp4", "The server " + closed + " refused the connection."},
         }) {
        headless::dialogs().reset();
        typeAndEnter(address);
        // The queue is not run here either: even over HTTP, an open that fails has shown its
        // dialog when the key event returns.
        ASSERT_TRUE(headless::dialogs().showing()) << address;
        EXPECT_EQ(headless::dialogs().showing()->to_utf8().rfind(sentence, 0), 0u) << headless::dialogs().showing()->to_utf8();
    }
}

TEST_F(PlaybackThroughPage, AConnectionCutMidwayReachesTheMediaFailedDialog) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    // Half of the bytes are enough for the media to open, so the loss is met during playback and
    // arrives as a media failure, not as a failed open.
    test_support::loopback_http_server server{clip.parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::cut_after,
                         std::filesystem::file_size(clip) / 2);
    typeAndEnter(server.url(clip.filename().string()));
    // The thirty seconds are a limit for a hang, not an expected duration. The assertion separates
    // running out of time from either outcome.
    ASSERT_TRUE(ui_dispatcher::main().run_until([&] { return ended > 0 || headless::dialogs().showing(); },
                                                std::chrono::seconds{30}));
    EXPECT_EQ(ended, 0) << "a broken connection is no normal end";
    ASSERT_TRUE(headless::dialogs().showing());
    EXPECT_EQ(headless::dialogs().showing()->to_utf8().rfind("The connection was lost before the end of the media.", 0), 0u)
        << headless::dialogs().showing()->to_utf8();
    EXPECT_FALSE(paneOpen()) << "the media had opened";
}

// The server sends half of the clip and then nothing, with the connection kept open: once what was
// decoded has played, the element waits for data, and says so.
TEST_F(PlaybackThroughPage, AServerThatFallsSilentMidwayLeavesTheElementBuffering) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    auto const& states = recordStates();
    test_support::loopback_http_server server{clip.parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::stall_after,
                         std::filesystem::file_size(clip) / 2);
    typeAndEnter(server.url(clip.filename().string()));
    ASSERT_TRUE(ui_dispatcher::main().run_until(
        [&] {
            // This condition is evaluated again and again while the queue runs, at first with no
            // state recorded, and back() must not be called on an empty vector. The end and a
            // dialog stop the wait so that a wrong outcome is reported without using up the thirty
            // seconds.
            return ended > 0 || headless::dialogs().showing() ||
                   (!states.empty() && states.back() == media::MediaElementState::Buffering);
        },
        std::chrono::seconds{30}));
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
    ASSERT_EQ(mediaElement->CurrentState(), media::MediaElementState::Buffering);
    // Sizes are unsigned, so with a single state the index below would wrap around to a huge
    // number.
    ASSERT_GE(states.size(), 2u);
    // Coming straight from Playing shows that the data ran out during playback; buffering at the
    // start of an open would have another state before it.
    EXPECT_EQ(states[states.size() - 2], media::MediaElementState::Playing);
    auto pictures = headless::media().read().pictures;
    // Above zero, since the part that arrived was shown, and below the clip's 50, since the rest
    // was never sent.
    EXPECT_GT(pictures, 0u);
    EXPECT_LT(pictures, 50u) << "the half of the clip that came";
    // The page goes while the connection is still silent: closing the source ends the waiting read.
    page = nullptr;
    // The element has an owner of its own in the fixture, so letting go of the page alone would
    // not destroy it. The server is still in scope here, so the waiting read cannot be relying on
    // the server to close the connection.
    mediaElement = nullptr;
}

// The server is silent for a while in the middle, longer than the player shows buffering after,
// then sends the rest: playback goes on and reaches the end, and the pause was no failure.
TEST_F(PlaybackThroughPage, AStreamThatPausesMidwayResumesAndPlaysToTheEnd) {
    auto clip = clips::video_with_audio();
    ASSERT_FALSE(clip.empty());
    auto const& states = recordStates();
    test_support::loopback_http_server server{clip.parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::pause_after,
                         std::filesystem::file_size(clip) / 2, std::chrono::milliseconds{1500});
    typeAndEnter(server.url(clip.filename().string()));
    ASSERT_TRUE(ui_dispatcher::main().run_until([&] { return ended > 0 || headless::dialogs().showing(); },
                                                std::chrono::seconds{30}));
    EXPECT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
    EXPECT_EQ(ended, 1);
    // Proves that the pause was long enough to be noticed; without a Buffering state the test
    // would say nothing about resuming.
    EXPECT_NE(std::find(states.begin(), states.end(), media::MediaElementState::Buffering), states.end());
    // Near the full 50, so the half sent after the pause was shown too.
    EXPECT_NEAR(static_cast<double>(headless::media().read().pictures), 50, 2);
}

// In real time, media whose sound ends before its pictures, or stops for a while, plays its pictures
// to the end: the clock runs on without sound. So does a playlist with a segment missing.
TEST_F(PlaybackThroughPage, PicturesPlayToTheEndWhenTheSoundEndsEarlyOrHasAGap) {
    test_support::loopback_http_server server{clips::folder()};
    struct Case {
        char const* what;
        std::string address;
        std::uint64_t pictures;  // at least
    };
    // The pictures are lower bounds, meant to catch playback that stops early. The bound for the
    // playlist is smaller, because a missing segment takes its pictures with it.
    std::vector<Case> cases{
        {"sound that ends early", clips::sound_ending_early().string(), 95},
        {"a gap in the sound", clips::sound_with_a_gap().string(), 95},
        {"a playlist missing a segment", server.url(clips::playlist_missing_a_segment().filename().string()), 70},
    };
    auto corpus = std::filesystem::path{TEST_MEDIA_DIR} / "corpus" / "mediabunny__no-aud.ts";
    // This case is added only where the sample file exists, so the test runs with three cases or
    // four. Its bound of 1 asks just that pictures appear without any sound.
    if (std::filesystem::exists(corpus)) cases.push_back({"an MPEG-TS whose sound never comes", corpus.string(), 1});
    for (auto const& [what, address, pictures] : cases) {
        // Names the case in every failure of this pass. A failed ASSERT ends the whole test, so
        // the cases after it are not run.
        SCOPED_TRACE(what);
        ASSERT_FALSE(address.empty()) << "ffmpeg could not make the clip";
        headless::media().reset();
        // SetUp turned fast playback on. It is turned off here because the clock is what is
        // tested: pictures have to keep their pace when no sound drives it.
        headless::media().fast(false);
        headless::dialogs().reset();
        // One page plays all the cases, so the count must go back to zero, or the next wait would
        // end before its media had played.
        ended = 0;
        // A steady clock, because the system time may be changed while the test runs.
        auto started = std::chrono::steady_clock::now();
        typeAndEnter(address);
        ASSERT_TRUE(ui_dispatcher::main().run_until([&] { return ended > 0 || headless::dialogs().showing(); },
                                                    std::chrono::seconds{20}))
            << headless::media().read().pictures << " pictures shown, and then nothing";
        EXPECT_FALSE(headless::dialogs().showing()) << headless::dialogs().showing()->to_utf8();
        EXPECT_GE(headless::media().read().pictures, pictures);
        // The wait allows twenty seconds but the result only eight, so playback that reaches the
        // end after a long standstill still fails.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{8});
    }
}

}  // namespace
}  // namespace page_tests
