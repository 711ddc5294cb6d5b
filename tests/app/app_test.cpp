/*
 * Follows the application from construction to its end: first and later launches, failed
 * navigation, suspension, class activation and unhandled errors. Most tests drive the fixture's
 * session and then look at what the window and frame hold. Where the process itself must end, the
 * work runs in a child process, through the exit and death checks of GoogleTest or through
 * runUnderTracer, which also counts breakpoint traps.
 */
#include "app_fixture.h"

#include "platform/xaml/address_entry.h"
#include "platform/xaml/element_tree.h"

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app_tests {
namespace {

// Initialising this variable registers the environment before the tests run; GoogleTest takes
// ownership of the object and deletes it.
const auto environment = ::testing::AddGlobalTestEnvironment(new AppModuleEnvironment);

TEST_F(AppTest, ThePlatformHoldsTheOnlyReferenceAndTheHandlersAreSubscribed) {
    auto application = app();
    ASSERT_TRUE(application);
    // The exact count matters: a subscription that held the App strongly would raise it above 2.
    EXPECT_EQ(reference_count(application.get()), 2u) << "the platform's and this test's";
    EXPECT_EQ(application->unhandled_exception_handler_count(), 1u);
    EXPECT_EQ(application->suspending_handler_count(), 1u);
    hstring name;
    ASSERT_EQ(application->GetRuntimeClassName(&name), S_OK);
    EXPECT_EQ(name, u"Tavolinquester.App");
    EXPECT_TRUE(application.try_as<IWeakReferenceSource>());
    EXPECT_TRUE(application.try_as<xaml::IApplicationOverrides>());
    EXPECT_FALSE(window()->Content()) << "nothing is shown before the first launch";
}

TEST_F(AppTest, TheFirstLaunchShowsTheMainPageInANewFrameWithTheArguments) {
    session->launch(u"--start fullscreen");
    auto frame = rootFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Content().try_as<MainPage>());
    // The launch arguments reach the page as a boxed string, hence the unboxing.
    EXPECT_EQ(unbox_value<hstring>(frame->navigation_parameter().get()), u"--start fullscreen");
    EXPECT_EQ(frame->navigation_failed_handler_count(), 1u);
    EXPECT_EQ(window()->activation_count(), 1u);
}

TEST_F(AppTest, ALaterLaunchReusesTheFrameAndOnlyActivatesTheWindow) {
    session->launch(u"first");
    auto frame = rootFrame();
    auto shown = frame->Content();
    session->launch(u"second");
    EXPECT_TRUE(same_object(rootFrame().get(), frame.get()));
    EXPECT_TRUE(same_object(frame->Content().get(), shown.get())) << "no second navigation";
    // The parameter still reads "first" because only a navigation replaces it, while the
    // activation count goes from 1 to 2.
    EXPECT_EQ(unbox_value<hstring>(frame->navigation_parameter().get()), u"first");
    EXPECT_EQ(frame->navigation_failed_handler_count(), 1u);
    EXPECT_EQ(window()->activation_count(), 2u);
}

TEST_F(AppTest, ALaterLaunchNavigatesAnEmptyFrame) {
    session->launch(u"first");
    auto frame = rootFrame();
    // The frame stays in the window with nothing in it. The checks below use this same pointer, so
    // they pass only if the second launch navigates the existing frame.
    frame->Content(nullptr);
    session->launch(u"second");
    EXPECT_TRUE(frame->Content().try_as<MainPage>());
    EXPECT_EQ(unbox_value<hstring>(frame->navigation_parameter().get()), u"second");
    EXPECT_EQ(frame->navigation_failed_handler_count(), 1u);
}

// What the command line and a drop open is typed into the page's address box and entered there, so
// the page's own path answers it: here with the component's message for a file that is not there.
TEST_F(AppTest, AnEnteredAddressOpensThroughThePagesAddressBox) {
    EXPECT_FALSE(xaml::enter_address(u"/nowhere/clip.mp4")) << "no page, no address box";
    session->launch();
    ASSERT_TRUE(xaml::enter_address(u"/nowhere/clip.mp4"));
    auto box = xaml::first_element<xaml::TextBox>(window()->Content());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Text(), u"/nowhere/clip.mp4") << "the address stays in the box, as typed";
    // The dialog is looked for only after the session's pending work has run.
    session->drain();
    ASSERT_TRUE(headless::dialogs().showing());
    // With position 0, rfind can match only at the very start, so this tests a prefix and lets
    // further text follow the sentence.
    EXPECT_EQ(
        headless::dialogs().showing()->to_utf8().rfind("The file \u201C/nowhere/clip.mp4\u201D could not be found.", 0),
        0u)
        << headless::dialogs().showing()->to_utf8();
}

TEST_F(AppTest, WindowContentThatIsNoFrameIsReplacedByANewFrame) {
    auto other = make<xaml::TextBlock>();
    window()->Content(other);
    session->launch();
    auto frame = rootFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Content().try_as<MainPage>());
    // The one reference left is the local variable's own.
    EXPECT_EQ(reference_count(other.get()), 1u) << "the window let the old content go";
}

TEST_F(AppTest, WithoutADebuggerTheFrameRateCounterKeepsItsDefault) {
    session->launch();
    // This holds only while the test process is not being debugged; the traced test further down
    // shows the counter switched on.
    EXPECT_FALSE(app()->DebugSettings()->EnableFrameRateCounter());
}

TEST_F(AppTest, AFailedNavigationRaisesTheFixedMessage) {
    // The arguments carry a different code and text from the error expected below, which shows
    // that the handler raises E_FAIL with its own message and does not pass these on.
    auto args = make<xaml::NavigationFailedEventArgs>(REGDB_E_CLASSNOTREG, hstring{u"not registered"},
                                                      MainPageTypeName());
    try {
        app()->OnNavigationFailed(nullptr, args.get());
        FAIL() << "no error";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_FAIL);
        EXPECT_EQ(error.message(), u"Failed to load Page Tavolinquester.MainPage");
    }
}

TEST_F(AppTest, ALaunchWhosePageCannotLoadAnswersTheFailureToThePlatform) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    auto empty = std::filesystem::temp_directory_path() / ("app-test-empty-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    // Replaces the folder chosen in SetUp, so the page finds no markup; the next fixture's SetUp
    // sets it back.
    package_folder::set(empty);
    auto args = make<xaml::LaunchActivatedEventArgs>(hstring{}, xaml::ApplicationExecutionState::NotRunning);
    // Called through the interface, the override answers with an hresult instead of throwing, and
    // the message is fetched separately from the restricted error info.
    hresult result = app().as<xaml::IApplicationOverrides>()->OnLaunched(args.get());
    hresult_error error{result, GetRestrictedErrorInfo()};
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(error.message(), u"Failed to load Page Tavolinquester.MainPage");
    std::filesystem::remove(empty);
}

TEST_F(AppTest, SuspensionTakesNoDeferral) {
    // Starts at a value the check would reject, so 0 can only come from the handler having run.
    std::size_t deferrals = 99;
    app()->Suspending(make_delegate<xaml::SuspendingEventHandler>(
        [&](IInspectable*, xaml::SuspendingEventArgs* e) { deferrals = e->deferral_count(); }));
    app()->raise_suspending();
    EXPECT_EQ(deferrals, 0u);
}

TEST_F(AppTest, TheSubscriptionsDoNotKeepTheApplicationAlive) {
    session->launch();
    auto frame = rootFrame();
    // The temporary pointer from app() is gone after this statement, so the test itself holds no
    // strong reference when the session ends.
    auto weakApp = make_weak(app());
    session.reset();
    EXPECT_FALSE(weakApp.get());
    // The frame outlived the application: a failed navigation no longer reaches it.
    EXPECT_FALSE(frame->Navigate({hstring{u"Nowhere.Page"}, xaml::TypeKind::Custom}, nullptr));
    EXPECT_EQ(frame->navigation_failed_handler_count(), 0u);
}

TEST(AppModule, RegistersTheMainPageAsItsOnlyActivatableClass) {
    com_ptr<IActivationFactory> factory;
    ASSERT_EQ(GetActivationFactory(hstring{u"Tavolinquester.MainPage"}, factory.put()), S_OK);
    // This test has no fixture, so it must set the folder itself before the factory makes pages.
    package_folder::set(TEST_PACKAGE_DIR);
    com_ptr<IInspectable> first, second;
    ASSERT_EQ(factory->ActivateInstance(first.put()), S_OK);
    ASSERT_EQ(factory->ActivateInstance(second.put()), S_OK);
    EXPECT_TRUE(first.try_as<MainPage>());
    EXPECT_FALSE(same_object(first.get(), second.get()));

    // Tavolinquester.App is a real class but cannot be activated by name, the lower-case spelling
    // shows that matching is case-sensitive, and Page belongs to the platform.
    for (auto name : {u"Tavolinquester.App", u"Tavolinquester.mainpage", u"", u"Windows.UI.Xaml.Controls.Page"}) {
        com_ptr<IActivationFactory> none;
        EXPECT_EQ(GetActivationFactory(hstring{name}, none.put()), REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(none);
    }
}

TEST(ApplicationEntry, RunsTheApplicationAndReturnsZeroWhenItEnds) {
    package_folder::set(TEST_PACKAGE_DIR);
    EXPECT_EQ(ApplicationEntry({hstring{u"tavolinquester"}, hstring{u"ignored"}}), 0);
    // The run must leave no current application behind once the entry function has returned.
    EXPECT_FALSE(xaml::Application::Current());
}

using ProcessEndings = AppTest;

TEST_F(ProcessEndings, AFailedFirstNavigationEndsTheProcessWithTheMessage) {
    auto empty = std::filesystem::temp_directory_path() / ("app-test-no-markup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    package_folder::set(empty);
    // The launch runs in a child process, so this process carries on to remove the folder. The
    // code 0x80004005 is E_FAIL.
    EXPECT_EXIT(session->launch(), ::testing::ExitedWithCode(1),
                "Unhandled error 0x80004005: Failed to load Page Tavolinquester.MainPage\n");
    std::filesystem::remove(empty);
}

TEST(FailFast, ReportsTheErrorAndAborts) {
    // The pattern wants both reports in this order, each with E_INVALIDARG printed as 0x80070057.
    EXPECT_DEATH(FailFast(hresult_error{E_INVALIDARG, u"bad start"}),
                 "Unhandled error 0x80070057: bad start\n.*Fail fast 0x80070057: bad start");
}

// Runs `body` in a child process with this process attached as its tracer, as a debugger would be.
// Answers the child's exit status and how many breakpoint traps stopped it.
struct TracedRun {
    // Stays -1 when the child is killed by a signal or waiting fails, a value no normal exit can
    // give.
    int exitStatus = -1;
    int breakpoints = 0;
};
template <typename Body>
TracedRun runUnderTracer(Body body) {
    pid_t child = ::fork();
    if (child == 0) {
        // Makes the parent the tracer. Status 90 tells a refused trace from the results the bodies
        // return, and _exit ends the child without running the exit handlers and static
        // destructors it inherited from the test program.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(90);
        ::_exit(body());
    }
    TracedRun run;
    for (;;) {
        int status = 0;
        // A traced child stops for signals as well as ending, so the wait repeats until it has
        // exited or been killed.
        if (::waitpid(child, &status, 0) < 0) break;
        if (WIFEXITED(status)) {
            run.exitStatus = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status)) break;
        if (WIFSTOPPED(status)) {
            int signal = WSTOPSIG(status);
            if (signal == SIGTRAP) ++run.breakpoints;
            // Like a debugger that is told to go on: the trap is swallowed, other signals delivered.
            ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal == SIGTRAP ? 0 : signal)));
        }
    }
    return run;
}

TEST_F(AppTest, WithADebuggerTheLaunchSwitchesTheFrameRateCounterOn) {
    auto run = runUnderTracer([&] {
        // Each outcome has its own status: 2 when the tracer is not noticed, 1 when the counter
        // stays off, 0 when it is on.
        if (!IsDebuggerPresent()) return 2;
        session->launch();
        return app()->DebugSettings()->EnableFrameRateCounter() ? 0 : 1;
    });
    EXPECT_EQ(run.exitStatus, 0);
}

TEST_F(AppTest, WithADebuggerAnUnhandledErrorBreaksBeforeThePlatformEndsTheProcess) {
    auto run = runUnderTracer([&] {
        app()->report_unhandled_error(E_FAIL, u"something nobody handled");
        return 3;  // not reached: the platform ends the process
    });
    // The child stops once with SIGTRAP, which makes the count 1, is resumed without the signal,
    // and then exits with 1. Had the trap been delivered, it would have killed the child and left
    // the status at -1.
    EXPECT_EQ(run.breakpoints, 1);
    EXPECT_EQ(run.exitStatus, 1);
}

TEST_F(ProcessEndings, WithoutADebuggerAnUnhandledErrorEndsTheProcessWithoutABreak) {
    // With no tracer to swallow it, a breakpoint trap would kill the child by signal, so a normal
    // exit with code 1 also shows that no break was made.
    EXPECT_EXIT(app()->report_unhandled_error(E_FAIL, u"something nobody handled"), ::testing::ExitedWithCode(1),
                "Unhandled error 0x80004005: something nobody handled");
}

}  // namespace
}  // namespace app_tests
