#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>

#include "fake_stream_source.h"
#include "platform/headless/headless_media.h"
#include "platform/media/media_element.h"

namespace {

using namespace platform::foundation;
using namespace platform::media;
using fakes::FakeMedia;
using fakes::FakeStreamSource;
namespace headless = platform::headless;
using namespace std::chrono_literals;

// The threads of this process, as the kernel lists them.
std::ptrdiff_t threadCount() {
    return std::distance(std::filesystem::directory_iterator{"/proc/self/task"}, std::filesystem::directory_iterator{});
}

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

TEST_F(Playback, WithoutAutoPlayNothingPlaysUntilPlay) {
    element->AutoPlay(false);
    play({.videoFrames = 5});
    ui_dispatcher::main().run_until([&] { return opened > 0 && !states.empty() && states.back() == MediaElementState::Paused; });
    EXPECT_EQ(headless::media().read().pictures, 0u);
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
    headless::media().area(40, 90);
    element->Play();
    untilEndedOrFailed();
    EXPECT_EQ(headless::media().read().pictures, 5u);
    auto formats = source->formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].videoWidth, 100);
    EXPECT_EQ(formats[0].videoHeight, 50);
    EXPECT_EQ(formats[1].videoWidth, 40);
    EXPECT_EQ(formats[1].videoHeight, 20);
}

TEST_F(Playback, WithoutAnAreaPicturesKeepTheMediasOwnSize) {
    auto source = play({.videoFrames = 3});
    untilEndedOrFailed();
    auto formats = source->formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].videoWidth, 0);
    EXPECT_EQ(formats[0].videoHeight, 0);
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
    EXPECT_EQ(headless::media().read().pictures, 2u);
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

TEST_F(Playback, InRealTimeLatePicturesAreDroppedAgainstTheAudioClock) {
    headless::media().fast(false);
    // The audio begins a second after the pictures: every picture but the first is late.
    play({.videoFrames = 6, .audioChunks = 10, .audioStart = 1'000'000});
    untilEndedOrFailed();
    auto counts = element->playback_counts();
    EXPECT_EQ(counts.framesShown, 1u);
    EXPECT_EQ(counts.framesDropped, 5u);
}

TEST_F(Playback, InRealTimeWithoutAudioPicturesFollowAMonotonicClock) {
    headless::media().fast(false);
    play({.videoFrames = 5, .videoStep = 10'000});
    untilEndedOrFailed();
    EXPECT_EQ(element->playback_counts().framesShown, 5u);
    EXPECT_EQ(headless::media().read().lastPictureTime, 40'000);
}

// A read that keeps playback waiting longer than the engine's patience is buffering until it
// returns, whatever the engine does next; one that returns sooner is never told.
TEST_F(Playback, AReadThatKeepsPlaybackWaitingIsBufferingUntilItReturns) {
    using enum MediaElementState;
    std::vector<MediaElementState> const told{Opening, Playing, Buffering, Playing, Paused};
    struct Case {
        char const* what;
        FakeMedia media;
        std::vector<MediaElementState> states;
    };
    for (auto const& [what, media, expected] : std::vector<Case>{
             {"a picture whose data stops coming",
              {.videoFrames = 6, .audioChunks = 6, .stallKind = SampleKind::Video, .stallAt = 3}, told},
             {"sound whose data stops coming",
              {.videoFrames = 6, .audioChunks = 6, .stallKind = SampleKind::Audio, .stallAt = 3}, told},
             {"a stall shorter than the patience",
              {.videoFrames = 6, .audioChunks = 6, .stallAt = 3, .stallFor = playback_engine::buffering_patience / 5},
              {Opening, Playing, Paused}},
             {"a stalled read that fails",
              {.videoFrames = 6, .failAfterVideoFrames = 3, .stallAt = 3}, {Opening, Playing, Buffering, Playing, Closed}},
         }) {
        SCOPED_TRACE(what);
        headless::media().reset();
        states.clear();
        failures.clear();
        ended = 0;
        auto source = play(media);
        if (!media.stallFor) {
            ASSERT_TRUE(ui_dispatcher::main().run_until([&] { return !states.empty() && states.back() == Buffering; }, 10s));
            EXPECT_EQ(headless::media().read().pictures, 3u) << "nothing plays past the stalled read";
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

// Ending playback while a read stalls, before the stall was told or after, wakes the read through
// the source, joins every thread the engine started and leaves nothing posted behind.
TEST_F(Playback, EndingPlaybackDuringAStalledReadLeavesNoThreadAndNoLateNotice) {
    for (bool afterBuffering : {false, true}) {
        SCOPED_TRACE(afterBuffering ? "after buffering was told" : "before the patience ran out");
        auto threadsBefore = threadCount();
        auto source = make<FakeStreamSource>(FakeMedia{.videoFrames = 6, .stallAt = 2});
        std::vector<MediaElementState> told;
        playback_events events;
        events.state_changed = [&](MediaElementState state) { told.push_back(state); };
        auto engine = std::make_unique<playback_engine>(com_ptr<IMediaStreamSource>{source.get()}, std::move(events), true, 1.0);
        ASSERT_TRUE(eventually([&] { return source->stalls.load() == 1; }));
        if (afterBuffering) {
            ASSERT_TRUE(ui_dispatcher::main().run_until(
                [&] { return !told.empty() && told.back() == MediaElementState::Buffering; }, 10s));
        }
        engine.reset();
        EXPECT_EQ(source->closes.load(), 1);
        EXPECT_EQ(threadCount(), threadsBefore);
        ui_dispatcher::main().run_pending();
        std::this_thread::sleep_for(2 * playback_engine::buffering_patience);
        EXPECT_EQ(ui_dispatcher::main().pending(), 0u) << "a notice posted after the engine went";
    }
}

}  // namespace
