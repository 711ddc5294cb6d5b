// Process services: telling whether a debugger is attached, failing fast, ending after an unhandled
// error.

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/foundation/process.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

TEST(FoundationProcess, NoDebuggerIsPresentNormally) { EXPECT_EQ(IsDebuggerPresent(), 0); }

// A child that asks its parent to trace it sees a debugger. The child leaves with _exit, so nothing of
// the test framework or a sanitizer runs in it after the fork.
TEST(FoundationProcess, ATracedProcessSeesADebugger) {
    enum : int { debugger_seen = 0, no_debugger = 1, not_traced = 2 };
    pid_t child = fork();
    ASSERT_NE(child, -1) << "fork failed: errno " << errno;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(not_traced);
        _exit(IsDebuggerPresent() != 0 ? debugger_seen : no_debugger);
    }

    int status = 0;
    for (;;) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFSTOPPED(status)) break;
        // A traced child stops on each signal it receives; pass the signal on and keep waiting.
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), debugger_seen);
}

class FoundationProcessDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FoundationProcessDeathTest, FailFastPrintsTheCodeAndMessageAndAborts) {
    EXPECT_DEATH(
        {
            hresult code = across_interface([] { throw hresult_error{E_ACCESSDENIED, u"The log is sealed."}; });
            RoFailFastWithErrorContext(code);
        },
        "Fail fast 0x80070005: The log is sealed\\.");

    // Details of another failure are not printed as this one's.
    EXPECT_DEATH(
        {
            (void)across_interface([] { throw hresult_error{E_ACCESSDENIED, u"The log is sealed."}; });
            RoFailFastWithErrorContext(E_UNEXPECTED);
        },
        "Fail fast 0x8000FFFF\n");
}

TEST_F(FoundationProcessDeathTest, UnhandledErrorEndsTheProcessWithAFailureStatus) {
    EXPECT_EXIT(terminate_for_unhandled_error(E_FAIL, u"Playback stopped unexpectedly."),
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
                "Unhandled error 0x80004005: Playback stopped unexpectedly\\.");
}

}  // namespace
}  // namespace foundation_tests
