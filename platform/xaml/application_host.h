#pragma once

#include "platform/xaml/application.h"

namespace platform::xaml {

// What runs the application's UI loop: the headless side for tests and the desktop side for the
// player. The installed backend gives it (platform/backend.h).
class application_host {
public:
    virtual ~application_host() = default;

    // Creates the application through the callback, launches it and runs the UI loop until the
    // application ends.
    virtual void run(ApplicationInitializationCallback* callback) = 0;
    // Ends the UI loop soon, from the UI thread.
    virtual void exit() = 0;
};

// The steps every host takes, in this order.
namespace lifecycle {
// Invokes the initialisation callback; the application it constructs becomes Application::Current.
void initialize(ApplicationInitializationCallback* callback);
// A launch activation: OnLaunched of the current application, with the launch's argument string. An
// error OnLaunched answers is reported as unhandled.
void launch(hstring const& arguments);
// The launch argument string: the command-line arguments after the program name, joined by blanks.
hstring launch_arguments();
// The application ends: the window closes and the platform releases the application object.
void end();
}  // namespace lifecycle

}  // namespace platform::xaml
