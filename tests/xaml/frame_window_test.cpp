/*
 * Tests navigation in a frame and the life of the current window. The frame fixture registers
 * TestPage with the activation registry under its class name; Navigate looks a class up by that
 * name, creates a page through the factory and either shows it or reports a failure to the
 * NavigationFailed handlers. The fixture collects those failures, so a test can navigate first and
 * inspect them afterwards. The window tests work on the shared object from Window::Current(),
 * which stays the same until close_current() ends it. Weak references show when a replaced page, a
 * window's content or a closed window is really gone.
 */
#include <gmock/gmock.h>

#include <optional>

#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

using ::testing::HasSubstr;

// Takes a bare pointer, so the name must end in a null character, as string literals do.
xaml::TypeName type_named(char16_t const* name) { return {hstring{name}, xaml::TypeKind::Custom}; }

// The callable runs when the class is activated, not here. It may throw or return null, and the
// failure cases below use both.
com_ptr<IActivationFactory> factory_of(std::function<com_ptr<IInspectable>()> create) {
    return make<function_factory>(std::move(create));
}

class XamlFrame : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The folder stays empty, which is why a page asking for absent.xaml cannot find its
        // markup.
        package_folder::set(package.path());
        // The registration is kept in a member so that it lasts as long as the fixture and not
        // just for this statement.
        registrations.emplace_back(activation_registry::register_factory(
            TestPage::class_name, factory_of([] { return com_ptr<IInspectable>{make<TestPage>()}; })));
        frame = make<xaml::Frame>();
        frame->NavigationFailed(make_delegate<xaml::NavigationFailedEventHandler>(
            [this](IInspectable* sender, xaml::NavigationFailedEventArgs* e) {
                EXPECT_TRUE(same_object(sender, frame.get()));
                // Takes a reference of its own, because the test reads the arguments after the
                // handler has returned.
                failures.push_back(com_ptr{e});
            }));
    }

    scratch_folder package;
    std::vector<activation_registry::registration> registrations;
    com_ptr<xaml::Frame> frame;
    std::vector<com_ptr<xaml::NavigationFailedEventArgs>> failures;
};

// Navigates twice: with a parameter, then without one, to show that page and parameter are both
// replaced.
TEST_F(XamlFrame, NavigatingToARegisteredClassShowsANewPageWithTheParameter) {
    std::vector<std::u16string> changes;
    frame->observe_properties([&](std::u16string_view property) { changes.emplace_back(property); });
    auto parameter = box_value(u"--start fullscreen");
    auto type = type_named(TestPage::class_name.data());

    ASSERT_TRUE(frame->Navigate(type, parameter.get()));
    auto first = frame->Content().try_as<TestPage>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(same_object(frame->navigation_parameter().get(), parameter.get()));
    ASSERT_EQ(first->navigations.size(), 1u);
    EXPECT_TRUE(same_object(first->navigations[0]->Parameter().get(), parameter.get()));
    EXPECT_EQ(first->navigations[0]->SourcePageType(), type);
    // One notification for the whole navigation: storing the parameter is not announced as a
    // property change.
    EXPECT_EQ(changes, std::vector<std::u16string>{u"Content"});

    // Navigating again creates another page, which replaces the first; the first is let go.
    auto firstWeak = make_weak(first);
    // Drops the test's own reference, leaving the frame as the page's holder; otherwise the weak
    // reference would still resolve after the page was replaced.
    first = nullptr;
    ASSERT_TRUE(frame->Navigate(type, nullptr));
    auto second = frame->Content().try_as<TestPage>();
    ASSERT_TRUE(second);
    EXPECT_FALSE(firstWeak.get());
    // The null of the second call replaces the earlier parameter instead of leaving it in place.
    EXPECT_FALSE(frame->navigation_parameter());
    ASSERT_EQ(second->navigations.size(), 1u);
    EXPECT_FALSE(second->navigations[0]->Parameter());
    EXPECT_TRUE(failures.empty());
}

// The cases fail at different stages: finding the class, constructing the page, accepting the
// object as a page, and getting any object at all.
TEST_F(XamlFrame, APageThatCannotBeCreatedIsANavigationFailureThatLeavesTheFrameAsItWas) {
    registrations.emplace_back(activation_registry::register_factory(
        u"XamlTests.MissingMarkupPage",
        factory_of([] { return com_ptr<IInspectable>{make<TestPage>(hstring{u"ms-appx:///absent.xaml"})}; })));
    registrations.emplace_back(activation_registry::register_factory(
        u"XamlTests.NotAPage", factory_of([] { return com_ptr<IInspectable>{make<xaml::TextBlock>()}; })));
    registrations.emplace_back(
        activation_registry::register_factory(u"XamlTests.NoInstance", factory_of([] { return nullptr; })));

    struct failed_navigation {
        char16_t const* type;
        hresult code;
        // Compared as a substring, so the reported message may say more around it.
        std::string message;
    };
    std::vector<failed_navigation> cases{
        {u"XamlTests.Nowhere", REGDB_E_CLASSNOTREG, "The class \"XamlTests.Nowhere\" is not registered."},
        {u"XamlTests.MissingMarkupPage", E_FILE_NOT_FOUND,
         "ms-appx:///absent.xaml: the markup document does not exist"},
        {u"XamlTests.NotAPage", E_NOINTERFACE, message_for(E_NOINTERFACE).to_utf8()},
        {u"XamlTests.NoInstance", E_POINTER, "Creating \"XamlTests.NoInstance\" gave no object."},
    };

    // A successful navigation comes first, so that "as it was" means a page and a parameter that
    // could be lost, not an empty frame.
    auto parameter = box_value(u"shown");
    ASSERT_TRUE(frame->Navigate(type_named(TestPage::class_name.data()), parameter.get()));
    auto shown = frame->Content();
    for (auto const& c : cases) {
        SCOPED_TRACE(hstring{c.type}.to_utf8());
        // The failures gather in the fixture; clearing them lets each case expect exactly one.
        failures.clear();
        EXPECT_FALSE(frame->Navigate(type_named(c.type), box_value(u"lost").get()));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0]->Exception(), c.code);
        EXPECT_THAT(failures[0]->Message().to_utf8(), HasSubstr(c.message));
        EXPECT_EQ(failures[0]->SourcePageType(), type_named(c.type));
        // The fixture's handler leaves the event unhandled, and Navigate still answers false
        // instead of raising the error.
        EXPECT_FALSE(failures[0]->Handled());
        EXPECT_TRUE(same_object(frame->Content().get(), shown.get()));
        EXPECT_TRUE(same_object(frame->navigation_parameter().get(), parameter.get()));
    }
}

// The error thrown here replaces the false answer: the caller sees the handler's code and text,
// not those of the failed class lookup.
TEST_F(XamlFrame, AnErrorRaisedByANavigationFailedHandlerLeavesNavigate) {
    frame->NavigationFailed(make_delegate<xaml::NavigationFailedEventHandler>([](IInspectable*,
                                                                                 xaml::NavigationFailedEventArgs* e) {
        throw hresult_error{E_FAIL, hstring::from_utf8("Failed to load Page " + e->SourcePageType().Name.to_utf8())};
    }));
    try {
        frame->Navigate(type_named(u"XamlTests.Nowhere"), nullptr);
        FAIL() << "Navigate returned";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_FAIL);
        EXPECT_EQ(error.message(), u"Failed to load Page XamlTests.Nowhere");
    }
    EXPECT_EQ(failures.size(), 1u) << "the handler subscribed first ran first";
    EXPECT_FALSE(frame->Content());
}

TEST_F(XamlFrame, WithoutHandlersAFailedNavigationOnlyAnswersFalse) {
    // The fixture's frame already has a handler, so this test needs a frame of its own.
    auto bare = make<xaml::Frame>();
    EXPECT_FALSE(bare->Navigate(type_named(u"XamlTests.Nowhere"), nullptr));
    EXPECT_FALSE(bare->Content());
}

class XamlWindow : public PlatformTest {};

TEST_F(XamlWindow, TheCurrentWindowKeepsItsContentAndCountsActivations) {
    auto window = xaml::Window::Current();
    ASSERT_TRUE(window);
    EXPECT_TRUE(same_object(xaml::Window::Current().get(), window.get()));
    EXPECT_FALSE(window->Content());
    EXPECT_EQ(window->activation_count(), 0u);

    int contentChanges = 0, activations = 0;
    // The first callback answers content changes, the second activations; each counts into a local
    // of this test.
    window->set_presenter({[&](xaml::Window&) { ++contentChanges; }, [&](xaml::Window&) { ++activations; }});
    auto frame = make<xaml::Frame>();
    window->Content(frame);
    window->Content(frame);
    EXPECT_TRUE(same_object(window->Content().get(), frame.get()));
    EXPECT_EQ(contentChanges, 1) << "setting the same content again changes nothing";

    window->Activate();
    window->Activate();
    EXPECT_EQ(window->activation_count(), 2u);
    EXPECT_EQ(activations, 2);

    // Clearing the content counts as a change, the second after the frame was set, and gives up
    // the window's reference, leaving the local one.
    window->Content(nullptr);
    EXPECT_EQ(contentChanges, 2);
    EXPECT_EQ(reference_count(frame.get()), 1u);
}

TEST_F(XamlWindow, ClosingTheCurrentWindowReleasesItsContent) {
    auto window = xaml::Window::Current();
    auto text = make<xaml::TextBlock>();
    window->Content(text);
    window->Activate();
    auto weakText = make_weak(text);
    // From here on the window alone keeps the text block alive, which the next line confirms.
    text = nullptr;
    ASSERT_TRUE(weakText.get());

    // The content has to go at once, although this test still holds the window itself.
    xaml::Window::close_current();
    EXPECT_FALSE(weakText.get());
    EXPECT_FALSE(window->Content());

    auto next = xaml::Window::Current();
    EXPECT_FALSE(same_object(next.get(), window.get())) << "the next use creates a new window";
    EXPECT_EQ(next->activation_count(), 0u);
    EXPECT_FALSE(next->Content());
    auto weakWindow = make_weak(window);
    // This was the last expected reference, so the weak one resolves to nothing unless something
    // else still holds the window.
    window = nullptr;
    EXPECT_FALSE(weakWindow.get()) << "the platform no longer holds the closed window";
}

}  // namespace
}  // namespace xaml_tests
