/*
 * Types addresses into the page's text box and checks what follows from each answer of the
 * scripted component. Four things are compared after a key press: the component object the page
 * holds, the source and requests of the media element, whether the pane is open, and which dialogs
 * were raised. Success replaces object and source and closes the pane; the ways of failing differ
 * mainly in whether the page still holds its earlier object. Answers are queued before the key
 * press that uses them, and with none queued the component creates an object with a source.
 */
#include "page_fixture.h"

namespace page_tests {
namespace {

using AddressBox = PageTest;
using Request = media::MediaElement::request;

TEST_F(AddressBox, EnterOpensTheAddressAsTypedAndPublishesTheSource) {
    // Only one of the two switches is turned on, so flags passed in the wrong order would fail the
    // checks below.
    probe().secondFlagSwitch()->IsOn(true);
    EXPECT_TRUE(typeAndRelease(u"  http://127.0.0.1:8080/clip.webm?x=1 "));

    ASSERT_EQ(component->calls().size(), 1u);
    auto const& call = component->calls()[0];
    EXPECT_EQ(call.kind, fakes::CreateCall::Kind::address);
    EXPECT_EQ(call.address, u"  http://127.0.0.1:8080/clip.webm?x=1 ");  // neither trimmed nor checked
    EXPECT_FALSE(call.firstFlag);
    EXPECT_TRUE(call.secondFlag);
    // Zero differs from no value here: the fake leaves the count unset when it is given a null
    // options pointer.
    EXPECT_EQ(call.optionCount, 0u);  // an empty property set, always

    auto created = component->lastObject();
    ASSERT_TRUE(created);
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), created.get()));
    EXPECT_EQ(created->getSourceCalls, 1);
    EXPECT_TRUE(same_object(mediaElement->source().get(), created->source().get()));
    // The stop comes before the outcome is known, which is why the failing cases below find it as
    // the last request.
    EXPECT_EQ(mediaElement->requests(), (std::vector<Request>{Request::stop, Request::set_source}));
    EXPECT_FALSE(probe().splitView()->IsPaneOpen());
    EXPECT_TRUE(headless::dialogs().contents().empty());
}

TEST_F(AddressBox, OnlyEnterOnTextDoesAnything) {
    struct Case {
        std::u16string text;
        xaml::VirtualKey key;
    };
    // The first row has the right key but no text, the others have text but a different key, so
    // each fails on one condition alone.
    for (auto const& [text, key] : std::vector<Case>{{u"", xaml::VirtualKey::Enter},
                                                     {u"http://127.0.0.1/a", xaml::VirtualKey::Space},
                                                     {u"http://127.0.0.1/a", xaml::VirtualKey::A},
                                                     {u"http://127.0.0.1/a", xaml::VirtualKey::Escape}}) {
        EXPECT_FALSE(typeAndRelease(text, key)) << "the event stays unhandled";
    }
    EXPECT_TRUE(component->calls().empty());
    // Not even a stop is requested, so whatever was playing would go on.
    EXPECT_TRUE(mediaElement->requests().empty());
    EXPECT_TRUE(probe().splitView()->IsPaneOpen());
    EXPECT_TRUE(headless::dialogs().contents().empty());
}

TEST_F(AddressBox, ANullObjectShowsCannotOpenMediaAndDropsThePreviousObject) {
    typeAndRelease(u"http://127.0.0.1/first.webm");
    // A weak reference, because a strong one held by the test would keep the object alive and
    // defeat the check that it is gone.
    auto first = make_weak(component->lastObject());
    auto firstSource = mediaElement->source();
    // The first success closed the pane. Opening it again lets the check at the end show that a
    // failure leaves it open.
    probe().splitView()->IsPaneOpen(true);

    component->answerNull();
    EXPECT_TRUE(typeAndRelease(u"http://127.0.0.1/second.webm"));

    EXPECT_EQ(headless::dialogs().contents(), (std::vector<hstring>{u"Cannot open media"}));
    EXPECT_FALSE(probe().sourceComponent());
    EXPECT_FALSE(first.get()) << "the previous object went with the null result";
    EXPECT_TRUE(probe().splitView()->IsPaneOpen());
    // The element keeps its own source although the object that supplied it is gone; only playback
    // was stopped.
    EXPECT_TRUE(same_object(mediaElement->source().get(), firstSource.get()));
    EXPECT_EQ(mediaElement->requests().back(), Request::stop);
}

TEST_F(AddressBox, AnObjectWithoutASourceShowsCannotOpenMediaAndIsKept) {
    typeAndRelease(u"http://127.0.0.1/first.webm");
    auto firstSource = mediaElement->source();
    probe().splitView()->IsPaneOpen(true);

    // Creation succeeds here and GetSource returns success with a null source, so the page has
    // already taken the new object when it finds nothing to play.
    component->answerObject(/*withSource=*/false);
    typeAndRelease(u"http://127.0.0.1/silent.bin");

    EXPECT_EQ(headless::dialogs().contents(), (std::vector<hstring>{u"Cannot open media"}));
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), component->lastObject().get()));
    EXPECT_TRUE(same_object(mediaElement->source().get(), firstSource.get()));
    EXPECT_EQ(mediaElement->requests().back(), Request::stop);
    EXPECT_TRUE(probe().splitView()->IsPaneOpen());
}

// The fake notes at the start of a create call whether its last object still lives. The second
// call must find the first object alive, so the page may not release it beforehand, only when the
// new one takes its place.
TEST_F(AddressBox, ThePreviousObjectLivesUntilTheNewOneWasCreated) {
    typeAndRelease(u"http://127.0.0.1/first.webm");
    auto first = make_weak(component->lastObject());
    typeAndRelease(u"http://127.0.0.1/second.webm");
    ASSERT_EQ(component->calls().size(), 2u);
    EXPECT_TRUE(component->calls()[1].previousAlive);
    EXPECT_FALSE(first.get());
}

// A failing result differs from a null one: the page goes on holding the object it had, while a
// successful call that gives null replaces it with nothing.
TEST_F(AddressBox, AComponentErrorIsShownWithItsOwnTextAndChangesNothingElse) {
    typeAndRelease(u"http://127.0.0.1/first.webm");
    auto held = probe().sourceComponent();
    auto source = mediaElement->source();
    probe().splitView()->IsPaneOpen(true);

    component->answerError(E_FAIL, u"The server refused the connection.");
    EXPECT_TRUE(typeAndRelease(u"http://127.0.0.1:9/nothing"));

    EXPECT_EQ(headless::dialogs().contents(), (std::vector<hstring>{u"The server refused the connection."}));
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), held.get()));
    EXPECT_TRUE(same_object(mediaElement->source().get(), source.get()));
    EXPECT_EQ(mediaElement->requests().back(), Request::stop);
    EXPECT_TRUE(probe().splitView()->IsPaneOpen());
}

TEST_F(AddressBox, AMissingComponentIsShownAsADialog) {
    // Neither a registered factory nor a package that lists the class.
    registration.reset();
    auto empty = std::filesystem::temp_directory_path() / ("page-test-empty-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    package_folder::set(empty);
    package_modules::reload_manifest();

    EXPECT_TRUE(typeAndRelease(u"http://127.0.0.1/clip.webm"));
    ASSERT_EQ(headless::dialogs().contents().size(), 1u);
    // Only the class name is looked for, so the rest of the wording may change.
    EXPECT_NE(headless::dialogs().contents()[0].to_utf8().find("Quillmark.QuillmarkMSS"), std::string::npos);

    // The package folder and its manifest are shared by the whole process, so they are put back
    // for later tests. The folder is set before the reload, which reads from it.
    package_folder::set(TEST_PACKAGE_DIR);
    package_modules::reload_manifest();
    std::filesystem::remove_all(empty);
}

TEST_F(AddressBox, ADialogDoesNotHoldUpTheHandlerAndALaterOneWaitsItsTurn) {
    // Answers are used in the order they are queued: the null one for the first address, the error
    // for the second.
    component->answerNull();
    component->answerError(E_FAIL, u"The server did not answer in time.");
    typeAndRelease(u"http://127.0.0.1/a");
    // The handler has returned while its dialog still shows.
    EXPECT_EQ(headless::dialogs().showing(), hstring{u"Cannot open media"});
    typeAndRelease(u"http://127.0.0.1/b");
    EXPECT_EQ(headless::dialogs().showing(), hstring{u"Cannot open media"});
    // The dialog on show is not counted among those waiting. Closing it brings up the next one.
    EXPECT_EQ(headless::dialogs().waiting(), 1u);
    headless::dialogs().close();
    EXPECT_EQ(headless::dialogs().showing(), hstring{u"The server did not answer in time."});
}

TEST_F(AddressBox, AMediaFailureShowsTheElementsTextExactlyAndChangesNothing) {
    typeAndRelease(u"http://127.0.0.1/clip.webm");
    auto held = probe().sourceComponent();
    auto source = mediaElement->source();
    auto requests = mediaElement->requests().size();

    // An empty text must raise a dialog too, with nothing put in its place.
    for (std::u16string text : {u"Decoding failed: invalid data found when processing input", u""}) {
        mediaElement->raise_media_failed(hstring{text});
        EXPECT_EQ(headless::dialogs().contents().back(), hstring{text});
    }
    EXPECT_TRUE(same_object(probe().sourceComponent().get(), held.get()));
    EXPECT_TRUE(same_object(mediaElement->source().get(), source.get()));
    // A failure reported by the element itself leads to no further request, not even the stop that
    // comes with a new address.
    EXPECT_EQ(mediaElement->requests().size(), requests);
    EXPECT_FALSE(probe().splitView()->IsPaneOpen());
}

}  // namespace
}  // namespace page_tests
