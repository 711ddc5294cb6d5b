/*
 * Drives message dialogs on the headless platform, where close() stands in for the user's answer.
 * ShowAsync returns an operation that stays Started until its dialog is closed; a dialog asked for
 * meanwhile queues behind the open one. Closing completes the operation and brings up the next
 * dialog at once, while Completed handlers wait for run_pending. The dialog record is shared by
 * the whole process, so the counts below rely on the fixture's reset around each test.
 */
#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

using dialog_operation = AsyncOperation<com_ptr<popups::UICommand>>;

// The caller gets just the operation: the local reference to the dialog ends with this function,
// so the dialog must live on without it.
com_ptr<dialog_operation> show(char16_t const* content, char16_t const* title = u"") {
    auto dialog = make<popups::MessageDialog>(hstring{content});
    dialog->Title(title);
    return dialog->ShowAsync();
}

class XamlMessageDialog : public PlatformTest {};

TEST_F(XamlMessageDialog, ShowAsyncReturnsWhileTheDialogIsOpen) {
    auto dialog = make<popups::MessageDialog>(hstring{u"Cannot open media"});
    EXPECT_EQ(dialog->Title(), u"");
    dialog->Title(u"Tavolinquester");
    auto operation = dialog->ShowAsync();
    EXPECT_EQ(operation->Status(), AsyncStatus::Started);
    EXPECT_EQ(headless::dialogs().showing(), hstring{u"Cannot open media"});
    EXPECT_EQ(headless::dialogs().titles(), std::vector<hstring>{u"Tavolinquester"});
    EXPECT_EQ(headless::dialogs().waiting(), 0u);
    try {
        (void)operation->GetResults();
        FAIL() << "an open dialog has a result";
    } catch (hresult_error const& error) {
        EXPECT_EQ(error.code(), E_ILLEGAL_METHOD_CALL);
    }
    auto weakDialog = make_weak(dialog);
    // Drops the test's one strong reference. The operation is still in scope, so the weak
    // reference may resolve through it or through the platform.
    dialog = nullptr;
    EXPECT_TRUE(weakDialog.get()) << "the open dialog stays alive while it shows";
}

TEST_F(XamlMessageDialog, DialogsShownWhileOneIsOpenWaitTheirTurn) {
    std::vector<std::string> closed;
    std::vector<com_ptr<dialog_operation>> operations;
    for (auto content : {u"first", u"second", u"third"}) {
        operations.push_back(show(content));
        operations.back()->Completed([&closed](com_ptr<dialog_operation> const& op, AsyncStatus status) {
            EXPECT_EQ(status, AsyncStatus::Completed);
            closed.push_back(op->GetResults()->Label().to_utf8());
        });
    }
    auto& dialogs = headless::dialogs();
    EXPECT_EQ(dialogs.contents(), (std::vector<hstring>{u"first", u"second", u"third"}));
    EXPECT_EQ(dialogs.showing(), hstring{u"first"});
    EXPECT_EQ(dialogs.waiting(), 2u);

    dialogs.close();
    EXPECT_EQ(dialogs.showing(), hstring{u"second"});
    EXPECT_EQ(dialogs.waiting(), 1u);
    EXPECT_EQ(operations[0]->Status(), AsyncStatus::Completed);
    EXPECT_EQ(operations[1]->Status(), AsyncStatus::Started);
    EXPECT_TRUE(closed.empty()) << "continuations run from the UI queue";
    ui_dispatcher::main().run_pending();
    EXPECT_EQ(closed, std::vector<std::string>{"Close"});

    // A dialog asked for now waits behind the ones already waiting.
    operations.push_back(show(u"fourth"));
    EXPECT_EQ(dialogs.waiting(), 2u);
    dialogs.close();
    // These two calls retire the second and third dialogs, taking the waiting count from 2 to 0
    // and leaving the fourth on show.
    dialogs.close();
    EXPECT_EQ(dialogs.showing(), hstring{u"fourth"});
    dialogs.close();
    EXPECT_FALSE(dialogs.showing());
    EXPECT_EQ(dialogs.waiting(), 0u);
    ui_dispatcher::main().run_pending();
    // Four dialogs closed but three labels: the fourth operation was given no handler, so its
    // result is read directly below.
    EXPECT_EQ(closed, (std::vector<std::string>{"Close", "Close", "Close"}));
    EXPECT_EQ(operations[3]->GetResults()->Label(), u"Close");
    EXPECT_EQ(dialogs.contents(), (std::vector<hstring>{u"first", u"second", u"third", u"fourth"}))
        << "closing keeps the record";
}

TEST_F(XamlMessageDialog, ClosingWithNoDialogShowingIsAnIllegalCall) {
    EXPECT_FALSE(headless::dialogs().showing());
    EXPECT_THROW(headless::dialogs().close(), hresult_illegal_method_call);
    auto operation = show(u"only");
    headless::dialogs().close();
    // The one dialog is already closed, so this second call must throw and leave the finished
    // operation Completed.
    EXPECT_THROW(headless::dialogs().close(), hresult_illegal_method_call);
    EXPECT_EQ(operation->Status(), AsyncStatus::Completed);
}

}  // namespace
}  // namespace xaml_tests
