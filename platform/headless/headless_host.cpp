#include "platform/headless/headless.h"

namespace platform::headless {

namespace {

class headless_host final : public xaml::application_host {
public:
    void run(xaml::ApplicationInitializationCallback* callback) override {
        exit_requested_ = false;
        xaml::lifecycle::initialize(callback);
        try {
            xaml::lifecycle::launch(xaml::lifecycle::launch_arguments());
            // Without a display nothing from outside reaches the application: once the queued work
            // is done, the application has ended.
            auto& dispatcher = ui_dispatcher::main();
            while (!exit_requested_ && dispatcher.run_one()) {
            }
        } catch (...) {
            xaml::lifecycle::end();  // the application ends with the error, which goes on to the caller
            throw;
        }
        xaml::lifecycle::end();
    }

    void exit() override { exit_requested_ = true; }

private:
    bool exit_requested_ = false;
};

}  // namespace

application_session::application_session(com_ptr<xaml::ApplicationInitializationCallback> const& callback) {
    xaml::lifecycle::initialize(callback.get());
}

application_session::~application_session() { xaml::lifecycle::end(); }

void application_session::launch(hstring const& arguments) { xaml::lifecycle::launch(arguments); }

std::size_t application_session::drain() { return ui_dispatcher::main().run_pending(); }

scripted_picker& picker() {
    static scripted_picker instance;
    return instance;
}

recorded_dialogs& dialogs() {
    static recorded_dialogs instance;
    return instance;
}

platform::backend const& backend() {
    static headless_host host;
    static platform::backend const side{host, picker(), dialogs()};
    return side;
}

}  // namespace platform::headless
