#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/process.h"
#include "platform/headless/headless.h"
#include "platform/media/media_element.h"
#include "platform/xaml/application.h"
#include "platform/xaml/application_host.h"
#include "platform/xaml/frame.h"
#include "platform/xaml/window.h"

namespace xaml_tests {

using namespace platform::foundation;
namespace xaml = platform::xaml;
namespace media = platform::media;
namespace storage = platform::storage;
namespace popups = platform::popups;
namespace headless = platform::headless;

// What a component heard from the loader: the identifier, the element, and how the element looked
// at that moment. The element is held weakly: the root's connection is the component itself.
struct connection {
    std::int32_t id;
    weak_ref<IInspectable> target;
    std::string snapshot;

    com_ptr<IInspectable> element() const { return target.get(); }
};

// The class name after its last dot, and the state that tells how far the loader had got with the element.
inline std::string describe(IInspectable* target) {
    hstring name;
    if (!target || failed(target->GetRuntimeClassName(&name))) return "?";
    std::string text = name.to_utf8();
    text = text.substr(text.rfind('.') + 1);
    com_ptr<IInspectable> element{target};
    auto set = [](auto const& value) { return value ? "set" : "none"; };
    if (auto e = element.try_as<xaml::TextBlock>()) {
        text += " Text=" + e->Text().to_utf8();
    } else if (auto e = element.try_as<xaml::TextBox>()) {
        text += " Text=" + e->Text().to_utf8();
    } else if (auto e = element.try_as<xaml::ToggleSwitch>()) {
        text += std::string{" IsOn="} + (e->IsOn() ? "true" : "false");
    } else if (auto e = element.try_as<xaml::Panel>()) {
        text += " children=" + std::to_string(e->Children().size());
    } else if (auto e = element.try_as<xaml::SplitView>()) {
        text += std::string{" Pane="} + set(e->Pane()) + " Content=" + set(e->Content());
    } else if (auto e = element.try_as<xaml::AppBarButton>()) {
        text += " Label=" + e->Label().to_utf8() + " Icon=" + set(e->Icon());
    } else if (auto e = element.try_as<xaml::UserControl>()) {
        text += std::string{" Content="} + set(e->Content());
    }
    return text;
}

// A page class of the test's own: a component that records every connection. Its Connect answers
// what `on_connect` answers (success when unset); with a locator it loads that markup when
// constructed, as a generated page does.
class TestPage : public runtime_class<TestPage, xaml::Page, xaml::IComponentConnector> {
public:
    static constexpr guid iid = parse_guid("D84B8A1A-BAFE-4A61-BF45-1E3090E2AB89");
    static constexpr std::u16string_view class_name = u"XamlTests.TestPage";

    using connect_behaviour = std::function<void(std::int32_t id, IInspectable* target)>;

    hresult Connect(std::int32_t connectionId, IInspectable* target) noexcept override {
        try {
            connections.push_back({connectionId, weak_ref<IInspectable>{target}, describe(target)});
            if (on_connect) on_connect(connectionId, target);
            return S_OK;
        } catch (...) {
            return to_hresult();
        }
    }

    void OnNavigatedTo(xaml::NavigationEventArgs* e) override { navigations.push_back(com_ptr{e}); }

    void load(hstring const& locator) {
        auto uri = make<Uri>(locator);
        xaml::Application::LoadComponent(static_cast<IInspectable*>(this), uri.get(),
                                         xaml::ComponentResourceLocation::Application);
    }

    std::vector<connection> connections;
    std::vector<com_ptr<xaml::NavigationEventArgs>> navigations;
    connect_behaviour on_connect;

protected:
    TestPage() = default;
    explicit TestPage(hstring const& locator) { load(locator); }
};

// An activation factory around a function, as a module hands out for a class of its own.
class function_factory : public runtime_class<function_factory, object_base, IActivationFactory> {
public:
    static constexpr std::u16string_view class_name = u"XamlTests.FunctionFactory";

    hresult ActivateInstance(IInspectable** instance) noexcept override {
        if (!instance) return E_POINTER;
        *instance = nullptr;
        try {
            *instance = create_().detach();
            return S_OK;
        } catch (...) {
            return to_hresult();
        }
    }

protected:
    explicit function_factory(std::function<com_ptr<IInspectable>()> create) : create_{std::move(create)} {}

private:
    std::function<com_ptr<IInspectable>()> create_;
};

// Drains the UI queue and takes down what the process-wide platform state holds, before and after
// every test: the application, the window, the scripted picker and the recorded dialogs.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { reset_platform(); }
    void TearDown() override { reset_platform(); }

    static void reset_platform() {
        auto& dispatcher = ui_dispatcher::main();
        dispatcher.run_pending();
        if (xaml::Application::Current()) xaml::lifecycle::end();
        xaml::Window::close_current();
        dispatcher.run_pending();
        headless::picker().reset();
        headless::dialogs().reset();
    }
};

// A folder of the test's own, removed afterwards; for files and markup that a test writes.
class scratch_folder {
public:
    scratch_folder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("xaml-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    scratch_folder(scratch_folder const&) = delete;
    scratch_folder& operator=(scratch_folder const&) = delete;
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path const& path() const noexcept { return path_; }

    std::filesystem::path write(std::string const& name, std::string const& contents) const {
        auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream{file, std::ios::binary} << contents;
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace xaml_tests
