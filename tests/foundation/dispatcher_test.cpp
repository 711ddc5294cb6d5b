// The UI dispatcher and asynchronous operations, whose continuations it runs.
//
// The dispatcher is driven by hand: run_pending and run_until on the test's thread, which thereby is
// the UI thread. Other threads appear only where posting or completing from elsewhere is the point, and
// are joined before the test looks at what happened.

#include <stdexcept>
#include <thread>

#include "platform/foundation/async_operation.h"
#include "platform/foundation/dispatcher.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

// The tests share the one process-wide dispatcher, so each has to leave it with an empty queue and
// without hooks.
class FoundationDispatcher : public ::testing::Test {
protected:
    // run_pending returns how many items it ran, so anything but zero means that work was left
    // over.
    void SetUp() override { ASSERT_EQ(dispatcher.run_pending(), 0u) << "an earlier test left work queued"; }
    void TearDown() override {
        // Drained while the test's error handler is still set, because an item that throws without
        // a handler ends the process.
        dispatcher.run_pending();
        // The handler and the wake-up hook set by tests refer to local variables of the test body,
        // so neither may stay for the next test.
        dispatcher.set_unhandled_error_handler(nullptr);
        dispatcher.set_wakeup(nullptr);
        clear_error_info();
    }

    ui_dispatcher& dispatcher = ui_dispatcher::main();
};

TEST_F(FoundationDispatcher, RunsItemsInTheOrderTheyWerePosted) {
    std::vector<int> ran;
    // The number is captured by value: the items run after the loop, when i no longer exists.
    for (int i = 0; i < 5; ++i) dispatcher.post([&ran, i] { ran.push_back(i); });
    EXPECT_EQ(dispatcher.pending(), 5u);
    EXPECT_TRUE(ran.empty());  // posting runs nothing

    EXPECT_EQ(dispatcher.run_pending(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dispatcher.pending(), 0u);
    EXPECT_FALSE(dispatcher.run_one());
}

TEST_F(FoundationDispatcher, ItemsPostedWhileDrainingRunInTheSameDrain) {
    std::vector<std::string> ran;
    // New items go to the back of the queue. While the first runs, "second" is already waiting, so
    // what the first posts comes after it.
    dispatcher.post([&] {
        ran.push_back("first");
        dispatcher.post([&] {
            ran.push_back("posted by first");
            dispatcher.post([&] { ran.push_back("posted by that"); });
        });
    });
    dispatcher.post([&] { ran.push_back("second"); });

    // The count includes items added during the drain: two posted up front and two from within.
    EXPECT_EQ(dispatcher.run_pending(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first", "posted by that"}));
}

TEST_F(FoundationDispatcher, PostFromAnotherThreadWakesRunUntil) {
    std::thread::id const ui_thread = std::this_thread::get_id();
    // A default id stands for no thread, so the comparisons below fail if the item or the hook
    // never ran.
    std::thread::id ran_on, woken_on;
    bool done = false;  // touched only on the UI thread
    // Set before the worker starts, since the worker's post is what calls it.
    dispatcher.set_wakeup([&] { woken_on = std::this_thread::get_id(); });

    std::thread worker{[&] {
        dispatcher.post([&] {
            ran_on = std::this_thread::get_id();
            done = true;
        });
    }};
    // Read before the join: a joined std::thread no longer has its id.
    std::thread::id const worker_thread = worker.get_id();
    dispatcher.run_until([&] { return done; });
    // The item may run here while the worker is still inside post. Only the join guarantees that
    // the hook's write to woken_on is finished before it is read.
    worker.join();

    EXPECT_EQ(ran_on, ui_thread);
    EXPECT_EQ(woken_on, worker_thread);  // the wake-up hook runs on the posting thread
    EXPECT_TRUE(dispatcher.has_thread_access());
}

TEST_F(FoundationDispatcher, ErrorEscapingAnItemGoesToTheUnhandledErrorHandler) {
    struct report {
        hresult code;
        hstring message;
    };
    std::vector<report> reports;
    // The handler is given only a code, so the message has to be fetched from the error
    // information; it stays empty when there is none.
    dispatcher.set_unhandled_error_handler([&](hresult code) {
        // The details of the error are the thread's error information while the handler runs.
        hstring message;
        if (auto info = GetRestrictedErrorInfo()) {
            hresult info_code = 0;
            info->GetErrorDetails(&info_code, &message);
        }
        reports.push_back({code, message});
    });
    bool later_item_ran = false;
    dispatcher.post([] { throw hresult_error{E_ACCESSDENIED, u"The playlist is read-only."}; });
    dispatcher.post([] { throw std::out_of_range{"no track 9"}; });
    dispatcher.post([&] { later_item_ran = true; });

    // Items that throw count as run, and they do not stop the drain.
    EXPECT_EQ(dispatcher.run_pending(), 3u);

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, E_ACCESSDENIED);
    EXPECT_EQ(reports[0].message, u"The playlist is read-only.");
    // A standard exception is translated: std::out_of_range becomes E_BOUNDS, with its what() text
    // as the message.
    EXPECT_EQ(reports[1].code, E_BOUNDS);
    EXPECT_EQ(reports[1].message, u"no track 9");
    EXPECT_TRUE(later_item_ran);
}

TEST(FoundationDispatcherDeathTest, ErrorWithoutAHandlerFailsFast) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters when other threads may exist. The item is posted and run in the child,
    // so the parent's queue stays untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto& dispatcher = ui_dispatcher::main();
            dispatcher.set_unhandled_error_handler(nullptr);
            dispatcher.post([] { throw hresult_error{E_ACCESSDENIED, u"Nobody handles this."}; });
            dispatcher.run_pending();
        },
        "Fail fast 0x80070005: Nobody handles this\\.");
}

// ---- asynchronous operations -------------------------------------------------------------------

using FoundationAsyncOperation = FoundationDispatcher;

TEST_F(FoundationAsyncOperation, ContinuationRunsOnceAndOnlyWhenTheDispatcherRuns) {
    struct row {
        char const* what;
        bool attach_first;
    };
    row const rows[] = {{"attached before completion", true}, {"attached after completion", false}};
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        auto operation = make<AsyncOperation<int>>();
        int runs = 0;
        AsyncStatus seen_status = AsyncStatus::Started;
        int seen_result = 0;
        bool same_operation = false;
        // The continuation refers to variables of this loop pass, so it has to run before the pass
        // ends; the run_pending below sees to that.
        auto attach = [&] {
            operation->Completed([&](com_ptr<AsyncOperation<int>> const& finished, AsyncStatus status) {
                ++runs;
                seen_status = status;
                same_operation = finished == operation;
                seen_result = finished->GetResults();
            });
        };

        if (r.attach_first) attach();
        operation->complete(42);
        EXPECT_EQ(runs, 0);
        if (!r.attach_first) attach();
        EXPECT_EQ(runs, 0);  // neither Completed nor complete ran it
        // The status changes as soon as complete is called; only the continuation waits for the
        // dispatcher.
        EXPECT_EQ(operation->Status(), AsyncStatus::Completed);

        // Either order queues exactly one item: whichever of Completed and complete comes second.
        EXPECT_EQ(dispatcher.run_pending(), 1u);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen_status, AsyncStatus::Completed);
        EXPECT_TRUE(same_operation);
        EXPECT_EQ(seen_result, 42);

        // Finishing again changes nothing and runs nothing.
        operation->complete(43);
        operation->fail(hresult_error{E_FAIL});
        operation->cancel();
        EXPECT_EQ(dispatcher.run_pending(), 0u);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(operation->GetResults(), 42);
        // One reference is the local variable's own. An operation still held by its continuation
        // or by a queued item would show a higher count.
        EXPECT_EQ(reference_count(operation.get()), 1u);  // the continuation let go of the operation
    }
}

TEST_F(FoundationAsyncOperation, ASecondContinuationIsAnIllegalMethodCall) {
    auto operation = make<AsyncOperation<int>>();
    operation->Completed([](auto const&, AsyncStatus) {});
    EXPECT_EQ(caught_error([&] { operation->Completed([](auto const&, AsyncStatus) {}); }).code(),
              E_ILLEGAL_METHOD_CALL);
    operation->complete(1);
    dispatcher.run_pending();
    // The place is not freed once the first continuation has run: attaching another is still
    // refused.
    EXPECT_THROW(operation->Completed([](auto const&, AsyncStatus) {}), hresult_illegal_method_call);
}

TEST_F(FoundationAsyncOperation, GetResultsRaisesWhileRunningAndAfterFailure) {
    auto running = make<AsyncOperation<hstring>>();
    EXPECT_THROW((void)running->GetResults(), hresult_illegal_method_call);
    EXPECT_EQ(caught_error([&] { (void)running->GetResults(); }).code(), E_ILLEGAL_METHOD_CALL);

    auto failed = make<AsyncOperation<hstring>>();
    AsyncStatus seen_status = AsyncStatus::Started;
    // Starts as S_OK, so the checks below fail if the continuation never ran.
    hresult_error seen_error{S_OK};
    failed->Completed([&](auto const& operation, AsyncStatus status) {
        seen_status = status;
        seen_error = caught_error([&] { (void)operation->GetResults(); });
    });
    failed->fail(hresult_error{E_FILE_NOT_FOUND, u"song.mp3 is gone."});
    dispatcher.run_pending();
    EXPECT_EQ(seen_status, AsyncStatus::Error);
    EXPECT_EQ(seen_error.code(), E_FILE_NOT_FOUND);
    EXPECT_EQ(seen_error.message(), u"song.mp3 is gone.");
    // Every call raises it again.
    hresult_error again = caught_error([&] { (void)failed->GetResults(); });
    EXPECT_EQ(again.code(), E_FILE_NOT_FOUND);
    EXPECT_EQ(again.message(), u"song.mp3 is gone.");

    auto canceled = make<AsyncOperation<hstring>>();
    // No dispatcher run is needed here: the status and the error from GetResults change at once.
    canceled->cancel();
    EXPECT_EQ(canceled->Status(), AsyncStatus::Canceled);
    EXPECT_EQ(caught_error([&] { (void)canceled->GetResults(); }).code(), E_CANCELED);
}

TEST_F(FoundationAsyncOperation, CompletionFromAWorkerRunsTheContinuationOnTheDrainingThread) {
    std::thread::id const ui_thread = std::this_thread::get_id();
    auto operation = make<AsyncOperation<hstring>>();
    std::thread::id ran_on;
    hstring result;
    bool done = false;
    operation->Completed([&](auto const& finished, AsyncStatus) {
        ran_on = std::this_thread::get_id();
        result = finished->GetResults();
        done = true;
    });

    // The pointer is captured by value, so the worker holds a reference of its own while it
    // completes the operation.
    std::thread worker{[operation] { operation->complete(u"decoded"); }};
    // The continuation sets done on this thread, inside this call, so the flag needs no lock.
    dispatcher.run_until([&] { return done; });
    worker.join();

    EXPECT_EQ(ran_on, ui_thread);
    EXPECT_EQ(result, u"decoded");
}

}  // namespace
}  // namespace foundation_tests
