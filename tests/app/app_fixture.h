/*
 * Gives each application test a session of its own and short ways to reach the application, window
 * and frame. The class registration in AppModuleEnvironment has to run before a session loads a
 * page by name, so the test program adds it as a global environment.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "page/main_page.h"
#include "platform/foundation/process.h"
#include "platform/headless/headless.h"
#include "platform/xaml/window.h"

namespace app_tests {

using namespace platform::foundation;
using namespace Tavolinquester;
namespace headless = platform::headless;

// The application's own classes are registered once per process, as the process entry does.
class AppModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { activation_registry::register_module(&GetActivationFactory); }
};

inline com_ptr<xaml::ApplicationInitializationCallback> constructApp() {
    return make_delegate<xaml::ApplicationInitializationCallback>(
        [](xaml::ApplicationInitializationCallbackParams*) { (void)make<App>(); });
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before the session starts because pages find their markup through it.
        package_folder::set(TEST_PACKAGE_DIR);
        headless::dialogs().reset();
        session.emplace(constructApp());
    }
    void TearDown() override { session.reset(); }

    static com_ptr<App> app() { return xaml::Application::Current().as<App>(); }
    static com_ptr<xaml::Window> window() { return xaml::Window::Current(); }
    // Null when the window shows an element that is not a Frame.
    static com_ptr<xaml::Frame> rootFrame() { return window()->Content().try_as<xaml::Frame>(); }

    // Optional so that a test can end the application early; the reset in TearDown then does
    // nothing.
    std::optional<headless::application_session> session;
};

}  // namespace app_tests
