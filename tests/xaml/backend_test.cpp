/*
 * Checks that starting and leaving an application, picking a file and showing a dialog all go to
 * whichever backend is installed, and that each fails with a clear message when there is none. One
 * noting backend plays all three roles and only writes down what it was asked. The `uses` table
 * pairs each note with the application's call that should cause it, so both tests walk the same
 * list.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "xaml_fixture.h"

namespace xaml_tests {
namespace {

// A backend of the test's own: the host, the picker and the dialogs in one, noting what each was asked.
class noting_backend final : public xaml::application_host,
                             public storage::picker_backend,
                             public popups::dialog_backend {
public:
    void run(xaml::ApplicationInitializationCallback*) override { asked.push_back("run"); }
    void exit() override { asked.push_back("exit"); }
    // Neither this nor show completes the operation it is given, so the calls in `uses` drop the
    // operation and do not wait for a result.
    void pick_single_file(storage::FileOpenPicker const&,
                          com_ptr<AsyncOperation<com_ptr<storage::StorageFile>>> const&) override {
        asked.push_back("pick");
    }
    void show(com_ptr<popups::MessageDialog> const&,
              com_ptr<AsyncOperation<com_ptr<popups::UICommand>>> const&) override {
        asked.push_back("show");
    }

    std::vector<std::string> asked;
};

// What the platform asks of its backend, each as the application asks for it.
struct use {
    char const* name;
    std::function<void()> call;
};
// The names have to equal the strings that noting_backend records, because the first test compares
// the two lists entry by entry, order included.
std::vector<use> const uses = {
    {"run",
     [] {
         xaml::Application::Start(make_delegate<xaml::ApplicationInitializationCallback>(
             [](xaml::ApplicationInitializationCallbackParams*) {}));
     }},
    {"exit", [] { make<xaml::Application>()->Exit(); }},
    {"pick",
     [] {
         auto picker = make<storage::FileOpenPicker>();
         picker->FileTypeFilter()->Append(u".mp4");
         (void)picker->PickSingleFileAsync();
     }},
    {"show", [] { (void)make<popups::MessageDialog>(hstring{u"Cannot open media"})->ShowAsync(); }},
};

class PlatformBackend : public PlatformTest {
protected:
    // The other tests run on the headless side: it goes back however a test here ends.
    void TearDown() override {
        // The installed backend is shared by the whole process. It is put back before the base
        // TearDown, so that the base cleans up with the headless side in place.
        platform::install_backend(headless::backend());
        PlatformTest::TearDown();
    }
};

TEST_F(PlatformBackend, TheHostPickerAndDialogsUsedAreTheInstalledOnes) {
    noting_backend noting;
    platform::backend const installed{noting, noting, noting};
    platform::install_backend(installed);
    // Comparing addresses shows that the platform refers to the caller's object and does not copy
    // it, so that object has to live as long as calls go through it.
    EXPECT_EQ(&platform::installed_backend(), &installed);

    std::vector<std::string> expected;
    for (auto const& each : uses) {
        each.call();
        expected.push_back(each.name);
    }
    EXPECT_EQ(noting.asked, expected);
    // The headless picker and dialogs saw nothing, so the calls were redirected and not merely
    // noted on the way.
    EXPECT_TRUE(headless::picker().requests().empty());
    EXPECT_TRUE(headless::dialogs().contents().empty());
}

TEST_F(PlatformBackend, WithNoneInstalledEachUseFailsSayingSo) {
    platform::remove_backend();
    for (auto const& each : uses) {
        SCOPED_TRACE(each.name);
        try {
            each.call();
            ADD_FAILURE() << "ran without a backend";
        } catch (hresult_error const& error) {
            EXPECT_EQ(error.code(), E_ILLEGAL_METHOD_CALL);
            // The code alone would not do, since E_ILLEGAL_METHOD_CALL also stands for other
            // misuse, such as a Start whose callback constructs no application.
            EXPECT_NE(error.message().to_utf8().find("No platform backend is installed"), std::string::npos)
                << error.message().to_utf8();
        }
    }
    EXPECT_TRUE(headless::picker().requests().empty());
    EXPECT_TRUE(headless::dialogs().contents().empty());
}

}  // namespace
}  // namespace xaml_tests
