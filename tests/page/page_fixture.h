/*
 * Builds a page from its packaged markup for the page tests and gives them ways to drive and
 * inspect it. SetUp clears the headless picker and dialogs and registers the scripted component
 * before it makes the page, then finds the elements by walking the page's tree. Tests act through
 * those elements and read the page's fields through the probe. TearDown runs what is left in the
 * UI queue before it clears the shared state again, and the temporary files go last, in the
 * destructor.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fake_quillmark.h"
#include "page/main_page.h"
#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"
#include "platform/headless/headless.h"

namespace Tavolinquester {

// Reads the page's fields, which nothing outside the page touches otherwise.
class MainPageProbe {
public:
    // Holds a plain reference, so the page must outlive the probe. The accessors return the fields
    // themselves, not copies, which lets a test write them too.
    explicit MainPageProbe(MainPage& page) : page_{page} {}
    bool& contentLoaded() { return page_.contentLoaded; }
    com_ptr<xaml::SplitView>& splitView() { return page_.splitView; }
    com_ptr<xaml::FontIcon>& markupElement2() { return page_.markupElement2; }
    com_ptr<xaml::TextBlock>& markupElement3() { return page_.markupElement3; }
    com_ptr<xaml::ToggleSwitch>& firstFlagSwitch() { return page_.firstFlagSwitch; }
    com_ptr<xaml::ToggleSwitch>& secondFlagSwitch() { return page_.secondFlagSwitch; }
    com_ptr<media::MediaElement>& mediaElement() { return page_.mediaElement; }
    com_ptr<quillmark::IQuillmarkMSS>& sourceComponent() { return page_.sourceComponent; }

private:
    MainPage& page_;
};

}  // namespace Tavolinquester

namespace page_tests {

using namespace platform::foundation;
using namespace Tavolinquester;
namespace headless = platform::headless;

// Every element of the tree under `root`, in document order.
inline void collect(com_ptr<IInspectable> const& node, std::vector<com_ptr<IInspectable>>& out) {
    // An empty slot, such as a button without an icon, arrives as null and ends that branch.
    if (!node) return;
    out.push_back(node);
    // A node takes the first branch it matches, and one that matches none is listed without a look
    // at its children. The pane goes before the content, and callers that pick by position depend
    // on this order.
    if (auto split = node.try_as<xaml::SplitView>()) {
        collect(split->Pane(), out);
        collect(split->Content(), out);
    } else if (auto panel = node.try_as<xaml::Panel>()) {
        for (auto const& child : panel->Children()) collect(child, out);
    } else if (auto button = node.try_as<xaml::AppBarButton>()) {
        collect(button->Icon(), out);
    } else if (auto user = node.try_as<xaml::UserControl>()) {
        collect(user->Content(), out);
    }
}

// Gives the first match in document order, the root included, or null if there is none. With two
// switches in the tree, a search for a switch gives the first.
template <typename T>
com_ptr<T> find_element(com_ptr<IInspectable> const& root) {
    std::vector<com_ptr<IInspectable>> all;
    collect(root, all);
    for (auto const& node : all)
        if (auto found = node.try_as<T>()) return found;
    return nullptr;
}

// A page built from the packaged markup, with a scripted media-source component registered.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        package_folder::set(TEST_PACKAGE_DIR);
        headless::picker().reset();
        headless::dialogs().reset();
        component = make<fakes::FakeQuillmark>();
        // The registration is kept as a member so that it lasts for the whole test. Being declared
        // after component, it is destroyed before it.
        registration.emplace(activation_registry::register_factory(quillmark::class_name, component));
        page = make<MainPage>();
        textBox = find_element<xaml::TextBox>(page);
        openButton = find_element<xaml::AppBarButton>(page);
        mediaElement = find_element<media::MediaElement>(page);
        // A fatal failure in SetUp keeps the test body from running, so tests can use the three
        // elements without null checks.
        ASSERT_TRUE(textBox && openButton && mediaElement);
    }

    void TearDown() override {
        // Continuations left in the queue may still use the page, the picker or the dialogs, so
        // they run now and not in the middle of a later test.
        ui_dispatcher::main().run_pending();
        headless::picker().reset();
        headless::dialogs().reset();
    }

    // Needs a page: not to be called once a test has set page to null.
    MainPageProbe probe() { return MainPageProbe{*page}; }

    // The user types an address and releases a key in the address box; answers whether the event was handled.
    bool typeAndRelease(std::u16string const& text, xaml::VirtualKey key = xaml::VirtualKey::Enter) {
        textBox->Text(hstring{text});
        return textBox->raise_key_up(key);
    }

    std::filesystem::path writeTemporaryFile(std::string const& contents) {
        // The process id separates test programs running at once, and the counter separates files
        // within one test. In process 4711 the first name is page-test-4711-1.bin.
        auto path = std::filesystem::temp_directory_path() /
                    ("page-test-" + std::to_string(::getpid()) + "-" + std::to_string(++fileCounter) + ".bin");
        // The stream is a temporary, closed at the end of this statement, so the contents are
        // written out before the path is returned.
        std::ofstream{path, std::ios::binary} << contents;
        temporaryFiles.push_back(path);
        return path;
    }

    ~PageTest() override {
        // Runs after TearDown has drained the queue, so an open still waiting there finds its
        // file. A file that is already gone is no error for remove.
        for (auto const& path : temporaryFiles) std::filesystem::remove(path);
    }

    com_ptr<fakes::FakeQuillmark> component;
    std::optional<activation_registry::registration> registration;
    com_ptr<MainPage> page;
    com_ptr<xaml::TextBox> textBox;
    com_ptr<xaml::AppBarButton> openButton;
    com_ptr<media::MediaElement> mediaElement;
    std::vector<std::filesystem::path> temporaryFiles;
    int fileCounter = 0;
};

}  // namespace page_tests
