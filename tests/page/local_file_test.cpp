/*
 * Checks the path from the open button through the file picker to playback, using the fixture's
 * scripted component. A typical test raises a click, gives the headless picker an answer (a file,
 * a dismissal or an error) and then drains the UI queue with run_pending. Only after that drain
 * does it look at the component's calls, the media element's requests and the dialogs, because the
 * page finishes the open in queued work. Tests that start with a typed address do so to have a
 * source in place that the pick must leave alone or replace.
 */
#include "page_fixture.h"

namespace page_tests {
namespace {

using LocalFile = PageTest;
using Request = media::MediaElement::request;

TEST_F(LocalFile, TheClickAsksForAnyFileFromTheVideosFolderInThumbnails) {
    openButton->raise_click();
    ASSERT_EQ(headless::picker().requests().size(), 1u);
    auto const& request = headless::picker().requests()[0];
    EXPECT_EQ(request.view_mode, storage::PickerViewMode::Thumbnail);
    EXPECT_EQ(request.start_location, storage::PickerLocationId::VideosLibrary);
    EXPECT_EQ(request.file_types, (std::vector<hstring>{u"*"}));
    // Nothing happens to playback until a file is picked.
    ui_dispatcher::main().run_pending();
    // Draining the queue first gives the empty list its meaning: work that the click had queued
    // would have run by now.
    EXPECT_TRUE(mediaElement->requests().empty());
}

TEST_F(LocalFile, APickedFileIsOpenedAndItsStreamGoesToTheComponent) {
    // The length serves as a mark. The component must report a stream of the same 4096 bytes,
    // which an empty or unrelated stream would not give.
    auto path = writeTemporaryFile(std::string(4096, 'x'));
    openButton->raise_click();
    headless::picker().answer_with_file(path);
    ui_dispatcher::main().run_pending();

    ASSERT_EQ(component->calls().size(), 1u);
    EXPECT_EQ(component->calls()[0].kind, fakes::CreateCall::Kind::stream);
    EXPECT_EQ(component->calls()[0].streamSize, 4096u);
    EXPECT_TRUE(same_object(mediaElement->source().get(), component->lastObject()->source().get()));
    // The comparison is exact: one stop, then the new source, and no further request from the
    // page.
    EXPECT_EQ(mediaElement->requests(), (std::vector<Request>{Request::stop, Request::set_source}));
    // The pane is open when the page is built, so finding it closed shows that the successful open
    // closed it.
    EXPECT_FALSE(probe().splitView()->IsPaneOpen());
}

TEST_F(LocalFile, TheSwitchesAreReadWhenTheOpenFinishesNotAtTheClick) {
    auto path = writeTemporaryFile("data");
    openButton->raise_click();
    probe().firstFlagSwitch()->IsOn(true);  // while the picker is open
    headless::picker().answer_with_file(path);
    // The change still counts because the answer leaves the rest of the open to the queue. A page
    // that read the switches at the click would miss both changes.
    probe().secondFlagSwitch()->IsOn(true);  // after the pick, before the open finished
    ui_dispatcher::main().run_pending();
    ASSERT_EQ(component->calls().size(), 1u);
    EXPECT_TRUE(component->calls()[0].firstFlag);
    EXPECT_TRUE(component->calls()[0].secondFlag);
}

TEST_F(LocalFile, DismissingThePickerLeavesPlaybackAlone) {
    typeAndRelease(u"http://127.0.0.1/playing.webm");
    // A copy, so the list as it was after the typed address can be compared with the list after
    // the dismissal.
    auto requests = mediaElement->requests();
    // Holding a reference keeps the object alive, so its address cannot be reused and the identity
    // check below stays meaningful.
    auto held = probe().sourceComponent();

    openButton->raise_click();
    headless::picker().answer_with_dismissal();
    ui_dispatcher::main().run_pending();

    EXPECT_EQ(mediaElement->requests(), requests);
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), held.get()));
    EXPECT_TRUE(headless::dialogs().contents().empty());
    // The one call belongs to the typed address; a dismissal must not add a second.
    EXPECT_EQ(component->calls().size(), 1u);
}

TEST_F(LocalFile, FailuresOfThePickAndOfTheOpenAreShownWithTheirText) {
    typeAndRelease(u"http://127.0.0.1/playing.webm");
    auto held = probe().sourceComponent();
    auto missing = std::filesystem::temp_directory_path() / "page-test-no-such-file.webm";
    // The name is fixed, so a leftover file is cleared first. If there is none, remove just
    // returns false.
    std::filesystem::remove(missing);

    openButton->raise_click();
    headless::picker().answer_with_file(missing);
    ui_dispatcher::main().run_pending();
    ASSERT_EQ(headless::dialogs().contents().size(), 1u);
    EXPECT_EQ(headless::dialogs().contents()[0].to_utf8(), "The file could not be found. (" + missing.string() + ")");
    // Playback was stopped before the open failed: stop is the last request, with no set_source
    // after it.
    EXPECT_EQ(mediaElement->requests().back(), Request::stop);

    openButton->raise_click();
    // This time the pick itself fails, before there is any file, and the error's message becomes
    // the dialog text with nothing appended.
    headless::picker().answer_with_error(hresult_error{E_ACCESSDENIED, u"The file chooser could not be shown."});
    ui_dispatcher::main().run_pending();
    // The dialogs were not reset between the two failures, so only the newest entry is compared.
    EXPECT_EQ(headless::dialogs().contents().back(), u"The file chooser could not be shown.");

    EXPECT_TRUE(same_object(probe().sourceComponent().get(), held.get()));
    EXPECT_EQ(component->calls().size(), 1u);
}

TEST_F(LocalFile, AComponentErrorOnTheStreamIsShownAndKeepsThePreviousObject) {
    typeAndRelease(u"http://127.0.0.1/playing.webm");
    auto held = probe().sourceComponent();
    // Scripted after the typed address has been opened, so that the error meets the stream and not
    // the address.
    component->answerError(static_cast<hresult>(0x80070057), u"This is not a media file the player can read.");
    openButton->raise_click();
    headless::picker().answer_with_file(writeTemporaryFile("not media"));
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(headless::dialogs().contents(), (std::vector<hstring>{u"This is not a media file the player can read."}));
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), held.get()));
}

TEST_F(LocalFile, AnOpenInProgressKeepsThePageAlive) {
    auto path = writeTemporaryFile("data");
    auto weakPage = make_weak(page);
    openButton->raise_click();
    // Drops the fixture's own reference, leaving the open in progress as the page's owner. From
    // here on probe() must not be used, as it dereferences page.
    page = nullptr;
    EXPECT_TRUE(weakPage.get()) << "the pending continuation holds the page";

    headless::picker().answer_with_file(path);
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(component->calls().size(), 1u);
    EXPECT_FALSE(weakPage.get()) << "and lets it go once it has run";
}

TEST_F(LocalFile, AttemptsAreNotSerialisedAndTheLastToPublishWins) {
    auto path = writeTemporaryFile("data");
    openButton->raise_click();                              // the pick stays open
    typeAndRelease(u"http://127.0.0.1/typed.webm");         // a typed address meanwhile
    auto typed = component->lastObject();
    headless::picker().answer_with_file(path);
    ui_dispatcher::main().run_pending();
    // The typed address did not cancel the pending pick, so both reach the component. The pick
    // finishes later, and its object replaces the typed one although its click came first.
    ASSERT_EQ(component->calls().size(), 2u);
    EXPECT_FALSE(same_object(probe().sourceComponent().get(), typed.get()));
    EXPECT_TRUE(same_object(mediaElement->source().get(), component->lastObject()->source().get()));
}

}  // namespace
}  // namespace page_tests
