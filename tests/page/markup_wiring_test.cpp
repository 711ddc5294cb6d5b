/*
 * Checks how the page and the elements of its markup are tied together: which field or handler an
 * identifier given to Connect belongs to, who holds whom, and what a repeated or refused call
 * leaves unchanged. Fields are read through the fixture's probe, subscriptions through the
 * elements' handler counts, and ownership through reference counts and weak references. The
 * fixture's page has already connected its markup, so a test that calls Connect by hand starts
 * with one subscription for each of the three events.
 */
#include "page_fixture.h"

namespace page_tests {
namespace {

using MarkupWiring = PageTest;

TEST_F(MarkupWiring, ConstructionConnectsEveryElementAndOpensThePane) {
    auto p = probe();
    EXPECT_TRUE(p.contentLoaded());
    ASSERT_TRUE(p.splitView());
    EXPECT_TRUE(p.splitView()->IsPaneOpen());
    EXPECT_TRUE(p.markupElement2());
    EXPECT_TRUE(p.markupElement3());
    ASSERT_TRUE(p.firstFlagSwitch() && p.secondFlagSwitch());
    // Both fields have the same type, so one switch stored in both would pass the null checks;
    // only the identity check tells them apart.
    EXPECT_FALSE(same_object(p.firstFlagSwitch().get(), p.secondFlagSwitch().get()));
    EXPECT_TRUE(same_object(p.mediaElement().get(), mediaElement.get()));
    // Nothing has been opened yet, so the page holds no component object.
    EXPECT_FALSE(p.sourceComponent());

    // Each of the three handlers is subscribed once.
    EXPECT_EQ(openButton->click_handler_count(), 1u);
    EXPECT_EQ(textBox->key_up_handler_count(), 1u);
    EXPECT_EQ(mediaElement->media_failed_handler_count(), 1u);
    // The page is the split view's container.
    EXPECT_TRUE(same_object(page->Content().get(), p.splitView().get()));
}

TEST_F(MarkupWiring, ThePageReportsItsOwnInterfacesFirstAndItsClassName) {
    std::vector<guid> iids;
    ASSERT_EQ(page->GetIids(&iids), S_OK);
    // Asserted because the range below reads four entries and would run past the end of a shorter
    // list.
    ASSERT_GE(iids.size(), 4u);
    std::vector<guid> own(iids.begin(), iids.begin() + 4);
    EXPECT_EQ(own, (std::vector<guid>{MainPage::iid, xaml::IComponentConnector::iid, xaml::IComponentConnector2::iid,
                                      IWeakReferenceSource::iid}));
    hstring name;
    ASSERT_EQ(page->GetRuntimeClassName(&name), S_OK);
    EXPECT_EQ(name, u"Tavolinquester.MainPage");
    EXPECT_TRUE(page.try_as<xaml::Page>());
}

TEST_F(MarkupWiring, ASecondInitializeComponentLoadsNothingAgain) {
    // The probe returns a reference to the field, but auto copies the pointer, so this keeps the
    // old value even if the field changes.
    auto splitViewBefore = probe().splitView();
    page->InitializeComponent();
    EXPECT_TRUE(same_object(probe().splitView().get(), splitViewBefore.get()));
    EXPECT_EQ(openButton->click_handler_count(), 1u);
    EXPECT_EQ(textBox->key_up_handler_count(), 1u);
    EXPECT_EQ(mediaElement->media_failed_handler_count(), 1u);
}

TEST_F(MarkupWiring, IdentifiersOutsideTheTableStoreNothingButMarkTheContentLoaded) {
    auto element = make<xaml::TextBlock>();
    // Identifiers 1 to 8 are in use, so 0 and 9 are the nearest outside. The smallest 32-bit value
    // is there for range checks that subtract: taking 1 from it would overflow.
    for (std::int32_t id : {0, 9, -1, 100, std::numeric_limits<std::int32_t>::min()}) {
        // Writes the page's field through the probe. Without the reset the flag would still be
        // true from before, and the check after Connect would prove nothing.
        probe().contentLoaded() = false;
        auto countBefore = reference_count(element.get());
        EXPECT_EQ(page->Connect(id, element.get()), S_OK) << id;
        EXPECT_TRUE(probe().contentLoaded()) << id;
        EXPECT_EQ(reference_count(element.get()), countBefore) << "nothing keeps the element for id " << id;
    }
}

TEST_F(MarkupWiring, ATargetOfTheWrongClassIsAnInvalidCastAndChangesNothing) {
    // A Grid is none of the classes the eight identifiers accept, so one element serves for every
    // pass.
    auto wrong = make<xaml::Grid>();
    auto p = probe();
    for (std::int32_t id = 1; id <= 8; ++id) {
        // Raw pointers, taken only to be compared and never followed.
        auto fieldsBefore = std::vector<IInspectable*>{p.splitView().get(),       p.markupElement2().get(),
                                                       p.markupElement3().get(),  p.firstFlagSwitch().get(),
                                                       p.secondFlagSwitch().get(), p.mediaElement().get()};
        EXPECT_EQ(page->Connect(id, wrong.get()), E_NOINTERFACE) << id;
        auto fieldsAfter = std::vector<IInspectable*>{p.splitView().get(),       p.markupElement2().get(),
                                                      p.markupElement3().get(),  p.firstFlagSwitch().get(),
                                                      p.secondFlagSwitch().get(), p.mediaElement().get()};
        EXPECT_EQ(fieldsAfter, fieldsBefore) << id;
        // The single reference is the test's own. A cast that took a reference before failing, and
        // kept it, would show here as 2.
        EXPECT_EQ(reference_count(wrong.get()), 1u) << "nothing holds the wrong element for id " << id;
    }
    EXPECT_EQ(openButton->click_handler_count(), 1u);
    EXPECT_EQ(textBox->key_up_handler_count(), 1u);
}

TEST_F(MarkupWiring, ConnectingAnIdentifierAgainKeepsTheNewerElementAndReleasesTheOlder) {
    auto older = make<xaml::ToggleSwitch>();
    auto newer = make<xaml::ToggleSwitch>();
    ASSERT_EQ(page->Connect(4, older.get()), S_OK);
    auto olderWeak = make_weak(older);
    // With the test's reference gone, the page's field is what keeps the older switch alive. The
    // next line confirms that, so its disappearance after the second Connect is the field's doing.
    older = nullptr;
    ASSERT_TRUE(olderWeak.get());
    ASSERT_EQ(page->Connect(4, newer.get()), S_OK);
    EXPECT_TRUE(same_object(probe().firstFlagSwitch().get(), newer.get()));
    EXPECT_FALSE(olderWeak.get());

    // The same element again changes nothing.
    auto count = reference_count(newer.get());
    // Storing a pointer over itself must take and release one reference in balance, and must not
    // free the element in between.
    ASSERT_EQ(page->Connect(4, newer.get()), S_OK);
    EXPECT_EQ(reference_count(newer.get()), count);
}

TEST_F(MarkupWiring, SubscribingElementsAreHeldOnlyByTheTree) {
    auto button = make<xaml::AppBarButton>();
    // Identifier 6 subscribes the click handler and stores no pointer, so the count stays at the
    // test's own reference.
    ASSERT_EQ(page->Connect(6, button.get()), S_OK);
    EXPECT_EQ(reference_count(button.get()), 1u);
    EXPECT_EQ(button->click_handler_count(), 1u);
}

TEST_F(MarkupWiring, ConnectingASubscribingElementTwiceRunsItsHandlerTwice) {
    // Construction has already subscribed the media-failed handler. Connect does not look for an
    // earlier subscription, so one event now shows its dialog twice.
    ASSERT_EQ(page->Connect(8, mediaElement.get()), S_OK);
    mediaElement->raise_media_failed(u"The decoder stopped.");
    EXPECT_EQ(headless::dialogs().contents(), (std::vector<hstring>{u"The decoder stopped.", u"The decoder stopped."}));

    // The same holds for the address box: one key release with two subscriptions opens the address
    // twice.
    ASSERT_EQ(page->Connect(7, textBox.get()), S_OK);
    typeAndRelease(u"rtsp://camera.local/stream");
    EXPECT_EQ(component->calls().size(), 2u);
}

TEST_F(MarkupWiring, TheSwitchOfIdentifierFourGivesTheFirstFlag) {
    probe().firstFlagSwitch()->IsOn(true);
    typeAndRelease(u"http://127.0.0.1/a");
    // The switches trade places for the second address, so each flag is seen both on and off. If
    // the two were crossed, both calls would show the opposite values.
    probe().firstFlagSwitch()->IsOn(false);
    probe().secondFlagSwitch()->IsOn(true);
    typeAndRelease(u"http://127.0.0.1/b");
    ASSERT_EQ(component->calls().size(), 2u);
    EXPECT_TRUE(component->calls()[0].firstFlag);
    EXPECT_FALSE(component->calls()[0].secondFlag);
    EXPECT_FALSE(component->calls()[1].firstFlag);
    EXPECT_TRUE(component->calls()[1].secondFlag);
}

TEST_F(MarkupWiring, NoIdentifierHasABindingConnector) {
    for (std::int32_t id = -1; id <= 9; ++id) {
        // Starts as an address that is neither null nor usable, so a null afterwards proves that
        // the call wrote its output. It is never followed.
        xaml::IComponentConnector* connector = reinterpret_cast<xaml::IComponentConnector*>(0x1);
        EXPECT_EQ(page->GetBindingConnector(id, mediaElement.get(), &connector), S_OK);
        EXPECT_EQ(connector, nullptr) << id;
    }
}

TEST_F(MarkupWiring, HandlersDoNotKeepThePageAlive) {
    auto weakPage = make_weak(page);
    // The fixture still owns the elements and their handlers are still subscribed. A handler with
    // a strong reference would close a ring from page to tree to handler and back, and the page
    // would never be freed.
    page = nullptr;
    EXPECT_FALSE(weakPage.get());
}

TEST_F(MarkupWiring, AfterThePageIsGoneEventsRunNoPageCodeAndTheDeadHandlersAreDropped) {
    // The three elements outlive the page because the fixture owns them, so their events can still
    // be raised. Once each raise has returned, the count for that event must have gone from one to
    // zero.
    page = nullptr;

    openButton->raise_click();
    EXPECT_TRUE(headless::picker().requests().empty());
    EXPECT_EQ(openButton->click_handler_count(), 0u);

    // No page code ran to mark the key as handled, so the answer is false.
    EXPECT_FALSE(typeAndRelease(u"http://127.0.0.1/clip.webm"));
    EXPECT_TRUE(component->calls().empty());
    EXPECT_EQ(textBox->key_up_handler_count(), 0u);

    mediaElement->raise_media_failed(u"gone");
    EXPECT_TRUE(headless::dialogs().contents().empty());
    EXPECT_EQ(mediaElement->media_failed_handler_count(), 0u);
}

}  // namespace
}  // namespace page_tests
