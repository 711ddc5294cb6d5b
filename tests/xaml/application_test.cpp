/*
 * Follows a XAML application through construction, launch, queued work, unhandled errors,
 * suspension and release. Tests drive it either with Application::Start, which returns once the UI
 * queue has run dry, or with a headless application_session, which lets them launch and drain step
 * by step. Both take the callback from construct_app, which creates a TestApp that writes what it
 * sees into a log owned by the test. Errors from a launch or a work item go to the
 * UnhandledException handlers; one that is not marked handled ends the process, so those cases are
 * death tests.
 */
#include <gmock/gmock.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

// What the test application saw.
struct application_log {
    struct launch {
        std::string arguments;
        xaml::ApplicationExecutionState previous;
    };
    std::vector<launch> launches;
    std::vector<std::uint32_t> counts_after_construction;
    // Set by the destructor of TestApp, so a test can see that the last reference is gone without
    // holding one itself.
    bool destroyed = false;
};

// An application class of the test's own. Its OnLaunched records the launch, then runs `on_launched`,
// whose error becomes the launch's code.
class TestApp : public runtime_class<TestApp, xaml::Application> {
public:
    static constexpr guid iid = parse_guid("25C9FB76-A97C-40E5-87D8-7874A30C95A2");
    static constexpr std::u16string_view class_name = u"XamlTests.TestApp";

    using launch_behaviour = std::function<void(TestApp& app, xaml::LaunchActivatedEventArgs& args)>;

    // The function is noexcept, so an exception that got out would terminate the process; it has
    // to become a code here. The launch is recorded before the behaviour runs, which is why a
    // launch that fails still counts in the log.
    hresult OnLaunched(xaml::LaunchActivatedEventArgs* args) noexcept override {
        try {
            log_->launches.push_back({args->Arguments().to_utf8(), args->PreviousExecutionState()});
            if (on_launched_) on_launched_(*this, *args);
            return S_OK;
        } catch (...) {
            // Takes no argument because it works on the exception being handled, so it has to be
            // called inside the catch block.
            return to_hresult();
        }
    }

protected:
    TestApp(application_log* log, launch_behaviour on_launched) : log_{log}, on_launched_{std::move(on_launched)} {}
    ~TestApp() override { log_->destroyed = true; }

private:
    // Not owned. The log has to outlive the application, since the destructor still writes to it.
    application_log* log_;
    launch_behaviour on_launched_;
};

using unhandled_handler = std::function<void(xaml::UnhandledExceptionEventArgs&)>;

// The initialisation callback: constructs the test application, lets the constructing reference go,
// and subscribes `on_unhandled` to UnhandledException.
com_ptr<xaml::ApplicationInitializationCallback> construct_app(application_log& log,
                                                               TestApp::launch_behaviour on_launched = {},
                                                               unhandled_handler on_unhandled = {}) {
    return make_delegate<xaml::ApplicationInitializationCallback>(
        [&log, on_launched, on_unhandled](xaml::ApplicationInitializationCallbackParams* params) {
            EXPECT_TRUE(params);
            // The counted pointer from make is a temporary that ends with this statement. The raw
            // pointer stays usable because the platform took its own reference during
            // construction; the count of 1 recorded next shows that this is the only one left.
            TestApp* app = make<TestApp>(&log, on_launched).get();
            log.counts_after_construction.push_back(reference_count(app));
            if (on_unhandled)
                app->UnhandledException(make_delegate<xaml::UnhandledExceptionEventHandler>(
                    [on_unhandled](IInspectable*, xaml::UnhandledExceptionEventArgs* e) { on_unhandled(*e); }));
        });
}

// Records the arguments as the process entry would: a program name, then the arguments.
void record_arguments(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xaml_tests");
    std::vector<char*> argv;
    // These pointers lead into the local strings, so they are good only until this function
    // returns.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The count includes the program name but not the closing null: two arguments give 3.
    process_start::record(static_cast<int>(arguments.size()), argv.data());
}

class XamlApplication : public PlatformTest {
protected:
    // The recorded arguments belong to the whole process, so they are cleared here; otherwise the
    // next test's launch would see them.
    void TearDown() override {
        record_arguments({});
        PlatformTest::TearDown();
    }
    application_log log;
};

TEST_F(XamlApplication, StartLaunchesOnceRunsTheQueueAndReleasesTheApplication) {
    record_arguments({"--start", "fullscreen"});
    std::vector<std::string> ran;
    std::vector<std::uint32_t> countsWhileRunning;
    weak_ref<TestApp> weakApp;
    auto onLaunched = [&](TestApp& app, xaml::LaunchActivatedEventArgs&) {
        // A weak reference lets the test check after Start that the application is gone without
        // keeping it alive.
        weakApp = make_weak(&app);
        EXPECT_TRUE(same_object(xaml::Application::Current().get(), &app));
        TestApp* raw = &app;
        // raw is captured by value because it is a local of the launch handler, which has returned
        // by the time the item runs. The vectors belong to the test and outlast the queue, so
        // references to them are fine.
        ui_dispatcher::main().post([&, raw] {
            ran.push_back("first");
            countsWhileRunning.push_back(reference_count(raw));
            ui_dispatcher::main().post([&] { ran.push_back("queued by the first"); });
        });
    };

    xaml::Application::Start(construct_app(log, onLaunched));

    EXPECT_EQ(log.counts_after_construction, std::vector<std::uint32_t>{1u}) << "the platform's reference only";
    ASSERT_EQ(log.launches.size(), 1u);
    EXPECT_EQ(log.launches[0].arguments, "--start fullscreen");
    EXPECT_EQ(log.launches[0].previous, xaml::ApplicationExecutionState::NotRunning);
    // The second entry was queued while the first was running, so Start keeps going until the
    // queue is empty and does not stop at the items present when the launch ended.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued by the first"}));
    EXPECT_EQ(countsWhileRunning, std::vector<std::uint32_t>{1u});
    EXPECT_EQ(ui_dispatcher::main().pending(), 0u);
    EXPECT_TRUE(log.destroyed);
    EXPECT_FALSE(weakApp.get());
    EXPECT_FALSE(xaml::Application::Current());
}

TEST_F(XamlApplication, LaunchArgumentsJoinTheProcessArgumentsWithSingleBlanks) {
    struct arguments_case {
        std::vector<std::string> arguments;
        std::u16string joined;
    };
    // Joining loses the boundaries between arguments: "two words" and "three" become three words
    // without quotes. An empty argument keeps its place, so "a", "" and "b" are joined with two
    // blanks. The last case checks that UTF-8 input arrives as the same characters in UTF-16.
    std::vector<arguments_case> cases{
        {{}, u""},
        {{"clip.webm"}, u"clip.webm"},
        {{"--start", "fullscreen"}, u"--start fullscreen"},
        {{"two words", "three"}, u"two words three"},
        {{"a", "", "b"}, u"a  b"},
        {{"Grüße", "\xE2\x86\x92"}, u"Grüße →"},
    };
    for (auto const& c : cases) {
        record_arguments(c.arguments);
        EXPECT_EQ(xaml::lifecycle::launch_arguments(), hstring{c.joined}) << ::testing::PrintToString(c.arguments);
    }
}

TEST_F(XamlApplication, ASessionsLaunchesPassTheirArgumentsAndThePreviousState) {
    {
        // The inner scope ends the session, and with it the application, before the log is
        // examined. The second launch goes to the same application, so its previous state is
        // Running.
        headless::application_session session{construct_app(log)};
        EXPECT_TRUE(xaml::Application::Current().try_as<TestApp>());
        session.launch(u"first");
        session.launch();
    }
    ASSERT_EQ(log.launches.size(), 2u);
    EXPECT_EQ(log.launches[0].arguments, "first");
    EXPECT_EQ(log.launches[0].previous, xaml::ApplicationExecutionState::NotRunning);
    EXPECT_EQ(log.launches[1].arguments, "");
    EXPECT_EQ(log.launches[1].previous, xaml::ApplicationExecutionState::Running);
    EXPECT_TRUE(log.destroyed);
    EXPECT_FALSE(xaml::Application::Current());

    // A new application starts from NotRunning again.
    application_log next;
    // Declared after its log, so it is destroyed first and the application can still write to the
    // log on its way out.
    headless::application_session session{construct_app(next)};
    session.launch(u"again");
    ASSERT_EQ(next.launches.size(), 1u);
    EXPECT_EQ(next.launches[0].previous, xaml::ApplicationExecutionState::NotRunning);
}

TEST_F(XamlApplication, StartNeedsACallbackThatConstructsOneApplication) {
    EXPECT_THROW(xaml::Application::Start(nullptr), hresult_invalid_argument);

    // The callback runs but creates nothing, so Start has no application to launch and must say so
    // instead of waiting in the loop.
    auto constructsNothing =
        make_delegate<xaml::ApplicationInitializationCallback>([](xaml::ApplicationInitializationCallbackParams*) {});
    try {
        xaml::Application::Start(constructsNothing);
        FAIL() << "Start ran without an application";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ILLEGAL_METHOD_CALL);
    }

    // The session still starts after two refused calls to Start, so neither left anything behind
    // that blocks a new application.
    headless::application_session session{construct_app(log)};
    application_log second;
    try {
        (void)make<TestApp>(&second, TestApp::launch_behaviour{});
        FAIL() << "a second application was constructed";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ILLEGAL_METHOD_CALL);
    }
    // The refused construction must not have replaced or cleared the current application.
    EXPECT_TRUE(xaml::Application::Current().try_as<TestApp>());
}

struct heard_error {
    hresult code;
    std::string message;
};

TEST_F(XamlApplication, AFailedLaunchThatAHandlerHandlesKeepsTheApplicationRunning) {
    std::vector<heard_error> heard;
    bool ranAfterLaunch = false;
    auto failingLaunch = [&](TestApp&, xaml::LaunchActivatedEventArgs&) {
        // Posted before the throw, so the item is already waiting when the launch fails; it runs
        // only if the loop goes on after the error.
        ui_dispatcher::main().post([&] { ranAfterLaunch = true; });
        throw hresult_error{E_ACCESSDENIED, u"the launch was refused"};
    };
    auto handle = [&](xaml::UnhandledExceptionEventArgs& e) {
        heard.push_back({e.Exception(), e.Message().to_utf8()});
        // This is what keeps the process alive. A handler that only looks at the error leaves it
        // unhandled, as the death test further down shows.
        e.Handled(true);
    };

    xaml::Application::Start(construct_app(log, failingLaunch, handle));

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, E_ACCESSDENIED);
    EXPECT_EQ(heard[0].message, "the launch was refused");
    EXPECT_EQ(log.launches.size(), 1u);
    EXPECT_TRUE(ranAfterLaunch) << "the UI loop went on";
    EXPECT_TRUE(log.destroyed);
}

TEST_F(XamlApplication, AnErrorEscapingAWorkItemIsReportedToTheHandlers) {
    std::vector<heard_error> heard;
    headless::application_session session{construct_app(log, {}, [&](xaml::UnhandledExceptionEventArgs& e) {
        heard.push_back({e.Exception(), e.Message().to_utf8()});
        e.Handled(true);
    })};
    auto app = xaml::Application::Current();
    // The handler captures a raw pointer because the application owns its handlers: a counted
    // reference in one of them would form a cycle and keep the application from being destroyed.
    app->UnhandledException(make_delegate<xaml::UnhandledExceptionEventHandler>(
        [&, raw = app.get()](IInspectable* sender, xaml::UnhandledExceptionEventArgs* e) {
            EXPECT_TRUE(same_object(sender, raw));
            // Handlers run in the order of subscription, and a later one still runs after an
            // earlier one has marked the error as handled.
            EXPECT_TRUE(e->Handled()) << "the first handler ran first";
        }));
    // Gives up the test's reference, so that the session's end can release the application.
    app = nullptr;

    struct escaping {
        std::function<void()> work;
        hresult code;
        std::string message;
    };
    // A standard exception gets its code from its type and keeps its text: runtime_error becomes
    // E_FAIL and invalid_argument becomes E_INVALIDARG. An hresult_error thrown without text is
    // reported with the usual message for its code.
    std::vector<escaping> cases{
        {[] {
             throw hresult_error{E_BOUNDS, u"index 7 is past the end"};
         },
         E_BOUNDS, "index 7 is past the end"},
        {[] { throw std::runtime_error{"the disk is gone"}; }, E_FAIL, "the disk is gone"},
        {[] { throw std::invalid_argument{"no such rate"}; }, E_INVALIDARG, "no such rate"},
        {[] { throw hresult_error{E_CANCELED}; }, E_CANCELED, message_for(E_CANCELED).to_utf8()},
    };
    bool ranAfter = false;
    for (auto const& c : cases) ui_dispatcher::main().post(c.work);
    ui_dispatcher::main().post([&] { ranAfter = true; });
    // The four failing items and the one that sets the flag make five: an item that throws counts
    // as run and does not stop those behind it.
    EXPECT_EQ(session.drain(), cases.size() + 1);

    ASSERT_EQ(heard.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(heard[i].code, cases[i].code) << i;
        EXPECT_EQ(heard[i].message, cases[i].message) << i;
    }
    EXPECT_TRUE(ranAfter);
}

TEST_F(XamlApplication, SuspendingHandlersGetNoDeferralUnlessTheyTakeOne) {
    headless::application_session session{construct_app(log)};
    auto app = xaml::Application::Current();
    std::vector<std::size_t> seen;
    auto record = [&](IInspectable*, xaml::SuspendingEventArgs* e) { seen.push_back(e->deferral_count()); };
    app->Suspending(make_delegate<xaml::SuspendingEventHandler>(record));
    // The returned token is kept because the same function, called with a token further down,
    // removes this handler again.
    auto taking = app->Suspending(make_delegate<xaml::SuspendingEventHandler>(
        [&](IInspectable*, xaml::SuspendingEventArgs* e) { e->GetDeferral(); }));
    app->Suspending(make_delegate<xaml::SuspendingEventHandler>(record));
    EXPECT_EQ(app->suspending_handler_count(), 3u);

    app->raise_suspending();
    // The handlers share one set of arguments per suspension and run in order. The first recorder
    // sees no deferral, then the middle handler takes one, so the last recorder sees one.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));

    app->Suspending(taking);
    seen.clear();
    app->raise_suspending();
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 0})) << "every suspension has fresh arguments";
}

// Each ends the process: gtest runs them in a child of their own.
class XamlApplicationDeathTest : public XamlApplication {
protected:
    // In the threadsafe style the child starts the test program afresh instead of going on from a
    // fork, which is unreliable once other threads exist. The flag has to be set before
    // EXPECT_EXIT reads it.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        XamlApplication::SetUp();
    }
};

TEST_F(XamlApplicationDeathTest, AFailedLaunchNobodyHandlesEndsTheProcessWithTheCodeAndMessage) {
    auto failingLaunch = [](TestApp&, xaml::LaunchActivatedEventArgs&) {
        throw hresult_error{E_ACCESSDENIED, u"the launch was refused"};
    };
    auto onlyLook = [](xaml::UnhandledExceptionEventArgs& e) {
        // EXPECT_EXIT matches what the child writes to stderr, so the handler has to print there.
        // Its line comes first, and the platform's own report follows because Handled was left
        // unset.
        std::fprintf(stderr, "handler heard %s: %s\n", hex_code(e.Exception()).c_str(), e.Message().to_utf8().c_str());
    };
    EXPECT_EXIT(xaml::Application::Start(construct_app(log, failingLaunch, onlyLook)), ::testing::ExitedWithCode(1),
                "handler heard 0x80070005: the launch was refused\n"
                "Unhandled error 0x80070005: the launch was refused\n");
}

TEST_F(XamlApplicationDeathTest, AnUnhandledErrorEscapingAWorkItemEndsTheProcess) {
    auto postsAFailure = [](TestApp&, xaml::LaunchActivatedEventArgs&) {
        // The launch itself succeeds; the error arises later, in the loop. An out_of_range is
        // reported as E_BOUNDS, which is the 0x8000000B in the expected text.
        ui_dispatcher::main().post([] { throw std::out_of_range{"track 12 of 3"}; });
    };
    EXPECT_EXIT(xaml::Application::Start(construct_app(log, postsAFailure)), ::testing::ExitedWithCode(1),
                "Unhandled error 0x8000000B: track 12 of 3\n");
}

}  // namespace
}  // namespace xaml_tests
