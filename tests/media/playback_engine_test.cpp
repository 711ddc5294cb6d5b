#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "fake_stream_source.h"
#include "platform/headless/headless_media.h"
#include "platform/media/media_element.h"
#include "tests/support/process_threads.h"

namespace {

using namespace platform::foundation;
using namespace platform::media;
using fakes::FakeMedia;
using fakes::FakeStreamSource;
namespace headless = platform::headless;
using namespace std::chrono_literals;

// The threads of this process, as the kernel lists them (less a sanitizer's own).
std::ptrdiff_t threadCount() { return static_cast<std::ptrdiff_t>(test_support::process_thread_count()); }

// Runs the UI and looks at `done` every millisecond, for what no posted work announces; false when it
// did not come within the bound.
bool eventually(std::function<bool()> const& done, std::chrono::milliseconds bound = 10s) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ui_dispatcher::main().run_pending();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A media element playing fake sources, with the events it raised.
class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        headless::media().reset();
        headless::media().fast(true);
        element = make<MediaElement>();
        element->MediaOpened(make_delegate<RoutedEventHandler>([this](IInspectable*, auto*) { ++opened; }));
        element->MediaEnded(make_delegate<RoutedEventHandler>([this](IInspectable*, auto*) { ++ended; }));
        element->MediaFailed(make_delegate<ExceptionRoutedEventHandler>(
            [this](IInspectable*, ExceptionRoutedEventArgs* e) { failures.push_back(e->ErrorMessage()); }));
        element->CurrentStateChanged(make_delegate<RoutedEventHandler>(
            [this](IInspectable*, auto*) { states.push_back(element->CurrentState()); }));
    }
    void TearDown() override {
        element = nullptr;
        ui_dispatcher::main().run_pending();
        headless::media().fast(false);
    }

    com_ptr<FakeStreamSource> play(FakeMedia media) {
        auto source = make<FakeStreamSource>(media);
        element->output(headless::media().output());
        element->SetMediaStreamSource(source.get());
        return source;
    }
    void untilEndedOrFailed() {
        ui_dispatcher::main().run_until([&] { return ended > 0 || !failures.empty(); });
    }

    com_ptr<MediaElement> element;
    int opened = 0;
    int ended = 0;
    std::vector<hstring> failures;
    std::vector<MediaElementState> states;
};

TEST_F(Playback, PlaysEverySampleToTheEndAndRestsPausedAtTheStart) {
    play({.videoFrames = 12, .audioChunks = 30});
    untilEndedOrFailed();
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(failures.empty());
    auto output = headless::media().read();
    EXPECT_EQ(output.pictures, 12u);
    EXPECT_EQ(output.audioFrames, 30 * 480);
    EXPECT_EQ(element->playback_counts().framesShown, 12u);
    EXPECT_EQ(element->playback_counts().framesDropped, 0u);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], MediaElementState::Opening);
    EXPECT_EQ(states[1], MediaElementState::Playing);
    EXPECT_EQ(states.back(), MediaElementState::Paused);
    EXPECT_EQ(element->Position(), 0);
    EXPECT_EQ(element->NaturalDuration(), 12 * 40'000);
}

// Paused from the start, the first picture shows and nothing moves on.
TEST_F(Playback, WithoutAutoPlayNothingPlaysUntilPlay) {
    element->AutoPlay(false);
    play({.videoFrames = 5});
    ui_dispatcher::main().run_until([&] { return opened > 0 && !states.empty() && states.back() == MediaElementState::Paused; });
    ASSERT_TRUE(eventually([] { return headless::media().read().pictures == 1u; }));
    // Once the engine has caught up with a later instant, whatever it would have taken ahead is taken.
    std::int64_t later = steady_time()->now();
    ASSERT_TRUE(eventually([&] { return element->playback_counts().caughtUpTo >= later; }));
    EXPECT_EQ(headless::media().read().pictures, 1u);
    element->Play();
    untilEndedOrFailed();
    EXPECT_EQ(headless::media().read().pictures, 5u);
}

// The fake's pictures are 16 by 8: they are asked for as large as fits the sink's area, shape kept,
// and again when the area changes.
TEST_F(Playback, PicturesFollowTheSizeOfTheSinksArea) {
    headless::media().area(100, 100);
    element->AutoPlay(false);
    auto source = play({.videoFrames = 5});
    ui_dispatcher::main().run_until([&] { return opened > 0 && !states.empty() && states.back() == MediaElementState::Paused; });
    // Paused, the picture shown is made again at the new size once the area keeps it.
    auto shownBefore = headless::media().read().pictures;
    headless::media().area(40, 90);
    ASSERT_TRUE(eventually([&] { return headless::media().read().pictures > shownBefore; }));
    EXPECT_EQ(source->seeks.load(), 1);
    element->Play();
    untilEndedOrFailed();
    auto formats = source->formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].videoWidth, 100);
    EXPECT_EQ(formats[0].videoHeight, 50);
    EXPECT_EQ(formats[1].videoWidth, 40);
    EXPECT_EQ(formats[1].videoHeight, 20);
}

// Filling the area, pictures are asked for as the smallest of their shape that covers it; with another
// shape, in that shape. A new source starts fitted, in its own shape.
TEST_F(Playback, PicturesTakeTheShapeAsked) {
    struct Case {
        bool fill;
        double aspect;
        int width, height;  // asked of the source in a 160 by 90 area, for 16 by 8 pictures
    };
    headless::media().area(160, 90);
    element->AutoPlay(false);
    auto source = play({.videoFrames = 5});
    ui_dispatcher::main().run_until([&] { return opened > 0 && !states.empty() && states.back() == MediaElementState::Paused; });
    ASSERT_EQ(source->formats().back().videoWidth, 160);
    for (auto [fill, aspect, width, height] : {Case{true, 0, 180, 90}, Case{false, 4.0 / 3, 120, 90},
                                               Case{true, 4.0 / 3, 160, 120}, Case{false, 16.0 / 9, 160, 90},
                                               Case{false, 2.35, 160, 68}, Case{false, 0, 160, 80}}) {
        SCOPED_TRACE(testing::Message() << "fill " << fill << ", aspect " << aspect);
        element->FillsArea(fill);
        element->PictureAspect(aspect);
        ASSERT_TRUE(eventually([&] {
            auto last = source->formats().back();
            return last.videoWidth == width && last.videoHeight == height;
        })) << source->formats().back().videoWidth << "x" << source->formats().back().videoHeight;
    }
    element->FillsArea(true);
    element->PictureAspect(4.0 / 3);
    source = play({.videoFrames = 5});
    ui_dispatcher::main().run_until([&] { return opened > 0 && !states.empty() && states.back() == MediaElementState::Paused; });
    EXPECT_FALSE(element->FillsArea());
    EXPECT_EQ(element->PictureAspect(), 0);
    ASSERT_TRUE(eventually([&] { return !source->formats().empty(); }));
    EXPECT_EQ(source->formats().front().videoWidth, 160);
    EXPECT_EQ(source->formats().front().videoHeight, 80);
}

TEST_F(Playback, WithoutAnAreaPicturesKeepTheMediasOwnSize) {
    auto source = play({.videoFrames = 3});
    untilEndedOrFailed();
    auto formats = source->formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].videoWidth, 0);
    EXPECT_EQ(formats[0].videoHeight, 0);
}

TEST_F(Playback, AMediaThatIsStillOpeningPlaysOnceItOpened) {
    auto source = play({.videoFrames = 3, .opensLater = true});
    // Asked a second time, the engine has heard the first "not yet" and done all it does with it.
    ASSERT_TRUE(eventually([&] { return source->descriptionAsks.load() >= 2; }));
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(element->CurrentState(), MediaElementState::Opening);
    source->finishOpening();
    untilEndedOrFailed();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(headless::media().read().pictures, 3u);
}

TEST_F(Playback, StopGivesUpAnOpenInProgress) {
    auto source = play({.videoFrames = 3, .opensLater = true});
    element->Stop();
    EXPECT_EQ(source->closes.load(), 1);
    EXPECT_EQ(element->CurrentState(), MediaElementState::Closed);
    source->finishOpening();
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(opened, 0);
}

TEST_F(Playback, PlayAfterTheEndStartsAgainFromTheBeginning) {
    auto source = play({.videoFrames = 4});
    untilEndedOrFailed();
    ended = 0;
    element->Play();
    untilEndedOrFailed();
    EXPECT_EQ(headless::media().read().pictures, 8u);
    EXPECT_GE(source->seeks.load(), 1);
}

TEST_F(Playback, AFailureMidwayReachesMediaFailedWithItsText) {
    play({.videoFrames = 10, .failAfterVideoFrames = 3});
    untilEndedOrFailed();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], u"The connection was lost before the end of the media.");
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(headless::media().read().pictures, 3u);
    EXPECT_EQ(element->CurrentState(), MediaElementState::Closed);
}

// Media that ends before anything of it played is no media that played to its end.
TEST_F(Playback, MediaThatDeliversNothingFailsWithAPlainSentence) {
    play({.declaresVideo = true});
    untilEndedOrFailed();
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], u"The media ended before anything in it could be played.");
    EXPECT_EQ(element->CurrentState(), MediaElementState::Closed);
}

// What the source tells while it plays reaches the element, and whoever shows it, once; the next
// source starts without it.
TEST_F(Playback, ASourcesNoticeReachesTheElementUntilTheNextSource) {
    std::vector<hstring> notices;
    element->observe_properties([&](std::u16string_view property) {
        if (property == u"Notice") notices.push_back(element->notice());
    });
    play({.videoFrames = 10, .noticeAfterVideoFrames = 5});
    untilEndedOrFailed();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], u"Part of this media could not be loaded and was skipped.");
    EXPECT_EQ(element->notice(), notices[0]);
    EXPECT_EQ(headless::media().read().pictures, 10u) << "playback went on";
    play({.videoFrames = 2});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(element->notice().empty());
}

TEST_F(Playback, TheElementKeepsTheSourcesCoverUntilTheNextSource) {
    int told = 0;
    element->observe_properties([&](std::u16string_view property) { told += property == u"Cover"; });
    std::vector<std::uint8_t> const bytes{0x89, 'P', 'N', 'G', 1, 2, 3};
    play({.audioChunks = 5, .cover = bytes});
    EXPECT_FALSE(element->cover()) << "none is known before the media opened";
    untilEndedOrFailed();
    ASSERT_TRUE(element->cover());
    EXPECT_EQ(told, 1);
    auto kept = element->cover();
    play({.audioChunks = 5});
    EXPECT_FALSE(element->cover());
    EXPECT_EQ(told, 2);
    // Copied: the cover outlives its source, whose bytes are gone.
    EXPECT_EQ(kept->bytes, bytes);
    EXPECT_EQ(kept->info.format, CoverFormat::Png);
    EXPECT_EQ(kept->info.width, 2);
    ui_dispatcher::main().run_until([&] { return opened == 2; });
    EXPECT_FALSE(element->cover()) << "a source without a cover has none";
    EXPECT_EQ(told, 2);
}

TEST_F(Playback, ANewSourceEndsTheOldOnesPlaybackAtOnce) {
    element->AutoPlay(false);
    auto first = play({.videoFrames = 100});
    auto second = play({.videoFrames = 2});
    EXPECT_EQ(first->closes.load(), 1) << "closed before the new source starts";
    auto weakFirst = weak_ref<IMediaStreamSource>{first.get()};
    first = nullptr;
    EXPECT_FALSE(weakFirst.get()) << "nothing holds the old source any more";
    element->Play();
    untilEndedOrFailed();
    auto shown = headless::media().read().shown;
    ASSERT_GE(shown.size(), 2u);
    EXPECT_LE(shown.size(), 3u) << "at most the first source's first picture before the second's two";
    EXPECT_EQ(shown[shown.size() - 2].time, 0);
    EXPECT_EQ(shown.back().time, 40'000);
}

// The subtitle delay belongs to the media: the next source starts in time. The sound delay belongs
// to the device and stays; both are held within the bound in whole steps.
TEST_F(Playback, TheSubtitleDelayEndsWithItsMediaAndTheSoundDelayStays) {
    auto output = headless::media().output();
    element->output(output);
    element->SetMediaStreamSource(make<FakeStreamSource>(FakeMedia{.videoFrames = 5, .audioChunks = 5}).get());
    element->SubtitleDelay(-300'000);
    element->SoundDelay(200'000);
    EXPECT_EQ(output->subtitles()->shift(), -300'000) << "the board was not shifted";
    element->SetMediaStreamSource(make<FakeStreamSource>(FakeMedia{.videoFrames = 5, .audioChunks = 5}).get());
    EXPECT_EQ(element->SubtitleDelay(), 0);
    EXPECT_EQ(output->subtitles()->shift(), 0);
    EXPECT_EQ(element->SoundDelay(), 200'000);
    element->SoundDelay(12'000'000);
    EXPECT_EQ(element->SoundDelay(), 10'000'000);
    element->SubtitleDelay(-249'000);
    EXPECT_EQ(element->SubtitleDelay(), -200'000);
    element->SoundDelay(0);
    untilEndedOrFailed();
}

TEST_F(Playback, TheElementGoingAwayStopsItsPlayback) {
    auto source = play({.videoFrames = 1'000'000});
    ui_dispatcher::main().run_until([&] { return opened > 0; });
    element = nullptr;
    EXPECT_EQ(source->closes.load(), 1);
    auto shown = headless::media().read().pictures;
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(headless::media().read().pictures, shown) << "no picture after the element went";
}

TEST_F(Playback, VolumeAndMuteScaleWhatIsHeard) {
    struct Case {
        double volume;
        bool muted;
        double peak;
    };
    for (auto const& [volume, muted, peak] : std::vector<Case>{{1.0, false, 0.8}, {0.5, false, 0.4}, {1.0, true, 0.0}}) {
        headless::media().reset();
        ended = 0;
        element->Volume(volume);
        element->IsMuted(muted);
        play({.audioChunks = 5, .audioLevel = 0.8f});
        untilEndedOrFailed();
        EXPECT_NEAR(headless::media().read().audioPeak, peak, 1e-6) << volume << " " << muted;
    }
    EXPECT_DOUBLE_EQ(make<MediaElement>()->Volume(), 0.5) << "the default volume";
}

TEST_F(Playback, InRealTimeWithoutAudioPicturesFollowAMonotonicClock) {
    headless::media().fast(false);
    play({.videoFrames = 5});
    untilEndedOrFailed();
    EXPECT_EQ(element->playback_counts().framesShown, 5u);
    EXPECT_EQ(headless::media().read().lastPictureTime, 160'000);
}

// Playback whose data stops coming for longer than the engine's patience is buffering until the
// data comes again; while either pictures or sound still flow, they play on. A shorter stop is never told.
TEST_F(Playback, PlaybackWaitingForDataIsBufferingUntilTheDataComes) {
    using enum MediaElementState;
    std::vector<MediaElementState> const told{Opening, Playing, Buffering, Playing, Paused};
    struct Case {
        char const* what;
        FakeMedia media;
        std::vector<MediaElementState> states;
        std::uint64_t shownWhileWaiting;
    };
    for (auto const& [what, media, expected, shownWhileWaiting] : std::vector<Case>{
             {"pictures whose data stops coming",
              {.videoFrames = 6, .audioChunks = 6, .stallKind = SampleKind::Video, .stallAt = 3},
              told,
              3},
             {"sound whose data stops coming, after the pictures ended",
              {.videoFrames = 6, .audioChunks = 6, .stallKind = SampleKind::Audio, .stallAt = 3},
              told,
              6},
             {"a stop shorter than the patience",
              {.videoFrames = 6, .audioChunks = 6, .stallAt = 3, .stallFor = playback_engine::buffering_patience / 5},
              {Opening, Playing, Paused},
              0},
             {"data that fails when it comes again",
              {.videoFrames = 6, .failAfterVideoFrames = 3, .stallAt = 3},
              {Opening, Playing, Buffering, Closed},
              3},
         }) {
        SCOPED_TRACE(what);
        headless::media().reset();
        states.clear();
        failures.clear();
        ended = 0;
        auto source = play(media);
        if (!media.stallFor) {
            ASSERT_TRUE(ui_dispatcher::main().run_until([&] { return !states.empty() && states.back() == Buffering; }, 10s));
            EXPECT_EQ(headless::media().read().pictures, shownWhileWaiting);
            source->release();
        }
        untilEndedOrFailed();
        ui_dispatcher::main().run_pending();
        EXPECT_EQ(source->stalls.load(), 1);
        EXPECT_EQ(states, expected);
        EXPECT_EQ(failures.size(), expected.back() == Closed ? 1u : 0u);
        EXPECT_EQ(ended, expected.back() == Closed ? 0 : 1);
    }
}

// Ending playback while the data has stopped, before that was told or after, closes the source,
// joins every thread the engine started and leaves nothing posted behind.
TEST_F(Playback, EndingPlaybackDuringAStalledReadLeavesNoThreadAndNoLateNotice) {
    for (bool afterBuffering : {false, true}) {
        SCOPED_TRACE(afterBuffering ? "after buffering was told" : "before the patience ran out");
        auto output = headless::media().output();
        auto threadsBefore = threadCount();
        auto source = make<FakeStreamSource>(FakeMedia{.videoFrames = 6, .stallAt = 2});
        std::vector<MediaElementState> told;
        playback_events events;
        events.state_changed = [&](MediaElementState state) { told.push_back(state); };
        auto engine = std::make_unique<playback_engine>(com_ptr<IMediaStreamSource>{source.get()}, output,
                                                        std::move(events), true, 1.0);
        ASSERT_TRUE(eventually([&] { return source->stalls.load() == 1; }));
        if (afterBuffering) {
            ASSERT_TRUE(ui_dispatcher::main().run_until(
                [&] { return !told.empty() && told.back() == MediaElementState::Buffering; }, 10s));
        }
        engine.reset();
        EXPECT_EQ(source->closes.load(), 1);
        // A joined thread leaves the kernel's list a moment after the join returns.
        EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }, 1s))
            << threadCount() << " threads against " << threadsBefore << " before";
        ui_dispatcher::main().run_pending();
        std::this_thread::sleep_for(2 * playback_engine::buffering_patience);
        EXPECT_EQ(ui_dispatcher::main().pending(), 0u) << "a notice posted after the engine went";
    }
}

// Playback on a time the test moves: the clock, the sound device and the screen all follow it, so
// what only a clock shows is seen without waiting for it.
class PlaybackOnATestClock : public Playback {
protected:
    void SetUp() override {
        Playback::SetUp();
        headless::media().fast(false);
        headless::media().time(time);
    }

    com_ptr<FakeStreamSource> playOnClock(FakeMedia media) {
        frames = media.videoFrames;
        output = headless::media().output();
        element->output(output);
        source = make<FakeStreamSource>(media);
        element->SetMediaStreamSource(source.get());
        EXPECT_TRUE(eventually([&] { return !states.empty() && states.back() != MediaElementState::Opening; }));
        settle();
        return source;
    }
    // Lets the engine catch up with the time, and the UI with what it was told.
    void settle() {
        std::int64_t at = time->now();
        eventually([&] { return element->playback_counts().caughtUpTo >= at || !failures.empty(); }, 2s);
        ui_dispatcher::main().run_pending();
    }
    // Moves the time on a screen's refresh at a time until `done`; false when `most` passed first.
    bool advanceUntil(std::function<bool()> const& done, std::chrono::microseconds most = 5s) {
        for (std::chrono::microseconds moved{0}; moved <= most; moved += step) {
            if (done()) return true;
            time->advance(step);
            settle();
        }
        return done();
    }
    std::int64_t now() const { return time->now(); }

    static constexpr std::chrono::microseconds step = 10ms;
    std::shared_ptr<manual_time> time = std::make_shared<manual_time>();
    std::shared_ptr<media_output> output;
    com_ptr<FakeStreamSource> source;
    int frames = 0;
};

// Pictures come at their times to the end, whether sound is heard alongside or not: sound that ends
// first, a gap in the sound, no sound at all. Playback ends when the last picture's time is over.
TEST_F(PlaybackOnATestClock, PicturesKeepTheirTimeWithoutSound) {
    struct Case {
        char const* what;
        FakeMedia media;
    };
    for (auto const& [what, media] : std::vector<Case>{
             {"sound that ends before the pictures", {.videoFrames = 25, .audioChunks = 40}},
             {"a gap in the sound", {.videoFrames = 25, .audioChunks = 70, .audioGapAfter = 19, .audioGap = 300'000}},
             {"no sound", {.videoFrames = 25}},
         }) {
        SCOPED_TRACE(what);
        headless::media().reset();
        headless::media().time(time);
        ended = 0;
        states.clear();
        playOnClock(media);
        ASSERT_TRUE(advanceUntil([&] { return ended > 0; })) << headless::media().read().pictures << " pictures shown";
        auto shown = headless::media().read().shown;
        ASSERT_EQ(shown.size(), 25u);
        std::int64_t start = shown.front().shownAt;
        for (auto const& picture : shown) {
            EXPECT_GE(picture.shownAt - start, picture.time) << "picture " << picture.time;
            EXPECT_LE(picture.shownAt - start, picture.time + step.count()) << "picture " << picture.time;
        }
        EXPECT_GE(now() - start, 25 * 40'000) << "ended before the last picture's time was over";
        EXPECT_LE(now() - start, 25 * 40'000 + 2 * step.count());
        if (media.audioChunks > 0) {
            EXPECT_GE(headless::media().read().audioFrames, media.audioChunks * 480);
        }
        EXPECT_EQ(element->playback_counts().framesDropped, 0u);
    }
}

// The clock is the sound heard: with a device that hears what it takes a latency later, every
// picture after the first is shown that much later too.
TEST_F(PlaybackOnATestClock, PicturesWaitForTheSoundDevicesLatency) {
    for (std::int64_t latency : {0, 100'000}) {
        SCOPED_TRACE(latency);
        headless::media().reset();
        headless::media().time(time);
        headless::media().audio_latency(latency);
        ended = 0;
        playOnClock({.videoFrames = 10, .audioChunks = 60});
        ASSERT_TRUE(advanceUntil([&] { return ended > 0; }));
        auto shown = headless::media().read().shown;
        ASSERT_EQ(shown.size(), 10u);
        std::int64_t start = shown.front().shownAt;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].shownAt - start, shown[i].time + latency) << "picture " << i;
            EXPECT_LE(shown[i].shownAt - start, shown[i].time + latency + step.count()) << "picture " << i;
        }
    }
}

// While the data has stopped, pause acts at once and a seek moves on to the new position, whose
// picture shows while paused; playing goes on from there.
TEST_F(PlaybackOnATestClock, PauseAndSeekActWhileTheDataHasStopped) {
    playOnClock({.videoFrames = 50, .stallAt = 5});
    ASSERT_TRUE(advanceUntil([&] { return element->CurrentState() == MediaElementState::Buffering; }));
    EXPECT_EQ(headless::media().read().pictures, 5u);
    element->Pause();
    ASSERT_TRUE(
        ui_dispatcher::main().run_until([&] { return element->CurrentState() == MediaElementState::Paused; }, 2s));
    element->Position(1'000'000);
    ASSERT_TRUE(eventually([] { return headless::media().read().lastPictureTime == 1'000'000; }));
    EXPECT_EQ(element->Position(), 1'000'000);
    element->Play();
    ASSERT_TRUE(
        ui_dispatcher::main().run_until([&] { return element->CurrentState() == MediaElementState::Playing; }, 2s));
    ASSERT_TRUE(advanceUntil([] { return headless::media().read().lastPictureTime >= 1'200'000; }, 1s));
    EXPECT_GE(element->Position(), 1'200'000);
}

// A screen that looks seldom sees only the picture due then: the ones it skipped count as dropped,
// and only what it took counts as shown.
TEST_F(PlaybackOnATestClock, PicturesASlowScreenSkippedCountAsDropped) {
    playOnClock({.videoFrames = 20});
    ASSERT_TRUE(advanceUntil([&] { return now() - headless::media().read().shown.front().shownAt >= 100'000; }));
    time->advance(400ms);
    settle();
    ASSERT_TRUE(advanceUntil([&] { return ended > 0; }));
    auto counts = element->playback_counts();
    EXPECT_GE(counts.framesDropped, 6u);  // those the screen and the engine let go: 400 ms of pictures
    EXPECT_EQ(counts.framesShown + counts.framesDropped, 20u);
    EXPECT_EQ(headless::media().read().pictures, counts.framesShown);
}

// A sound delay set while playing moves the pictures and the position against the sound, which
// plays on without a gap and without a sample cut: later sound, pictures ahead of it; earlier
// sound, pictures behind it.
TEST_F(PlaybackOnATestClock, SoundDelayMovesThePicturesAgainstUnbrokenSound) {
    constexpr int chunks = 400;  // 4 s of sound, 10 ms a chunk at 48 kHz
    for (std::int64_t delay : {300'000, -200'000}) {
        SCOPED_TRACE(delay);
        headless::media().reset();
        headless::media().time(time);
        ended = 0;
        states.clear();
        element->SoundDelay(0);
        playOnClock({.videoFrames = 100, .audioChunks = chunks});
        auto heard = [] { return headless::media().read().audioFrames * 1'000'000 / 48'000; };
        ASSERT_TRUE(advanceUntil([&] { return heard() >= 1'000'000; }));
        EXPECT_NEAR(element->Position() - heard(), 0, step.count());
        std::int64_t heardBefore = heard();
        std::int64_t changedAt = now();
        element->SoundDelay(delay);
        ASSERT_TRUE(advanceUntil([&] { return now() - changedAt >= 1'000'000; }));
        // The sound was heard all the time since: no gap.
        EXPECT_GE(heard() - heardBefore, now() - changedAt - step.count());
        EXPECT_NEAR(element->Position() - heard(), delay, step.count());
        std::int64_t shown = headless::media().read().lastPictureTime;
        EXPECT_LE(shown, element->Position());
        EXPECT_GT(shown, element->Position() - 40'000 - step.count());
        ASSERT_TRUE(advanceUntil([&] { return ended > 0; }));
        EXPECT_EQ(headless::media().read().audioFrames, chunks * 480) << "sound was cut";
    }
    element->SoundDelay(0);
}

// A sound delay kept from before plays from the start: later sound starts after a silence of its
// delay while the pictures run, earlier sound starts that far into the media.
TEST_F(PlaybackOnATestClock, ASoundDelayFromBeforeTheStartHoldsFromTheFirstPicture) {
    constexpr int chunks = 200;
    for (std::int64_t delay : {300'000, -200'000}) {
        SCOPED_TRACE(delay);
        headless::media().reset();
        headless::media().time(time);
        ended = 0;
        states.clear();
        element->SoundDelay(delay);
        playOnClock({.videoFrames = 50, .audioChunks = chunks});
        std::int64_t start = now();
        auto heard = [] { return headless::media().read().audioFrames * 1'000'000 / 48'000; };
        ASSERT_TRUE(advanceUntil([&] { return now() - start >= 1'000'000; }));
        // The sound heard is of the media that long before (after) the position. A later sound's
        // silence is written as it comes near (the gap's last 30 ms), and counts as heard.
        if (delay > 0) {
            EXPECT_GE(element->Position() - heard(), delay - 30'000 - step.count());
            EXPECT_LE(element->Position() - heard(), delay + step.count());
        } else {
            EXPECT_NEAR(element->Position() - (heard() - delay), delay, 2 * step.count());
        }
        EXPECT_GE(headless::media().read().pictures, 24u) << "the pictures waited for the sound";
        ASSERT_TRUE(advanceUntil([&] { return ended > 0; }));
    }
    element->SoundDelay(0);
}

}  // namespace

// At twice the speed the clock runs twice as fast: a second of pictures takes half a second, each
// shown at half its time, and the source is asked for sound at that speed.
TEST_F(PlaybackOnATestClock, AtTwiceTheSpeedPicturesComeInHalfTheirTime) {
    element->PlaybackRate(2);
    playOnClock({.videoFrames = 25});
    ASSERT_TRUE(advanceUntil([&] { return ended > 0; })) << headless::media().read().pictures << " pictures shown";
    auto shown = headless::media().read().shown;
    ASSERT_EQ(shown.size(), 25u);
    std::int64_t start = shown.front().shownAt;
    for (auto const& picture : shown) {
        EXPECT_GE(picture.shownAt - start, picture.time / 2) << "picture " << picture.time;
        EXPECT_LE(picture.shownAt - start, picture.time / 2 + step.count()) << "picture " << picture.time;
    }
    EXPECT_LE(now() - start, 25 * 20'000 + 2 * step.count());
    auto formats = source->formats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.back().playbackRate, 2);
    element->PlaybackRate(7);  // held to what the player plays at
    EXPECT_EQ(element->PlaybackRate(), 2);
}

// The source is told whether to even out the loudness, from the start and when it changes; the sound
// already decoded is decoded again from where playback is, so the change is heard at once. Media
// without sound is not read again.
TEST_F(PlaybackOnATestClock, EvenLoudnessReachesTheSourceAndTakesEffectWherePlaybackIs) {
    struct Case {
        char const* name;
        FakeMedia media;
        int seeks;  // made by each change
    };
    for (auto const& [name, media, seeks] : {Case{"sound and pictures", {.videoFrames = 50, .audioChunks = 100}, 1},
                                            Case{"pictures alone", {.videoFrames = 50}, 0}}) {
        SCOPED_TRACE(name);
        element->EvensLoudness(true);
        playOnClock(media);
        auto formats = source->formats();
        ASSERT_FALSE(formats.empty());
        EXPECT_TRUE(formats.back().evenLoudness) << "the choice made before the media opened";
        ASSERT_TRUE(advanceUntil([] { return headless::media().read().lastPictureTime >= 400'000; }));
        for (bool on : {false, true}) {
            int before = source->seeks.load();
            std::int64_t at = element->Position();
            element->EvensLoudness(on);
            ASSERT_TRUE(advanceUntil([&] { return source->formats().back().evenLoudness == on; }));
            std::int64_t shown = headless::media().read().lastPictureTime;
            ASSERT_TRUE(advanceUntil([&] { return headless::media().read().lastPictureTime >= shown + 100'000; }));
            EXPECT_EQ(source->seeks.load() - before, seeks) << on;
            EXPECT_GE(element->Position(), at) << "playback went back";
        }
        EXPECT_TRUE(element->EvensLoudness());
        element->SetMediaStreamSource(nullptr);
        ui_dispatcher::main().run_pending();
    }
    element->EvensLoudness(false);
}

// The source is told whether to deinterlace, from the start and when it changes; the pictures
// already decoded are decoded again from where playback is, unless the video is progressive.
TEST_F(PlaybackOnATestClock, DeinterlacingReachesTheSourceAndTakesEffectWherePlaybackIs) {
    struct Case {
        VideoScan scan;
        int seeks;  // made by the change
    };
    for (auto const& [scan, seeks] : {Case{VideoScan::Interlaced, 1}, Case{VideoScan::Unknown, 1},
                                      Case{VideoScan::Progressive, 0}}) {
        SCOPED_TRACE(static_cast<int>(scan));
        states.clear();
        element->IsDeinterlacing(false);
        playOnClock({.videoFrames = 50, .scan = scan});
        auto formats = source->formats();
        ASSERT_FALSE(formats.empty());
        EXPECT_FALSE(formats.back().deinterlace) << "the choice made before the media opened";
        ASSERT_TRUE(advanceUntil([] { return headless::media().read().lastPictureTime >= 400'000; }));
        int before = source->seeks.load();
        std::int64_t at = element->Position();
        element->IsDeinterlacing(true);
        ASSERT_TRUE(advanceUntil([&] { return source->formats().back().deinterlace; }));
        ASSERT_TRUE(advanceUntil([] { return headless::media().read().lastPictureTime >= 600'000; }));
        EXPECT_EQ(source->seeks.load() - before, seeks);
        EXPECT_GE(element->Position(), at) << "playback went back";
        EXPECT_TRUE(element->IsDeinterlacing());
        element->SetMediaStreamSource(nullptr);
        ui_dispatcher::main().run_pending();
    }
}
