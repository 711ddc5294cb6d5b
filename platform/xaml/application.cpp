/*
 * Carries one application object through its life: Start passes the callback to the installed
 * host, initialize lets that callback construct the object, launch calls OnLaunched, and end
 * releases it. The object and the previous execution state sit in function-local statics that the
 * constructor, launch and end change. Errors from the UI dispatcher and failures of OnLaunched
 * meet in report_unhandled_error, which raises the event and ends the process unless a handler
 * marked the error handled.
 */
#include "platform/xaml/application.h"

#include "platform/backend.h"
#include "platform/foundation/process.h"
#include "platform/xaml/application_host.h"
#include "platform/xaml/markup_loader.h"
#include "platform/xaml/window.h"

namespace platform::xaml {

namespace {

// The application object the platform holds: one reference, taken when it is constructed.
Application*& current_application() {
    static Application* application = nullptr;
    return application;
}

// launch hands this value to OnLaunched and then sets Running; end puts NotRunning back, so the
// next application in the same process starts afresh.
ApplicationExecutionState& previous_state() {
    static ApplicationExecutionState state = ApplicationExecutionState::NotRunning;
    return state;
}

}  // namespace

void DebugSettings::EnableFrameRateCounter(bool value) {
    if (frameRateCounter_ == value) return;
    frameRateCounter_ = value;
    if (observer_) observer_(value);
}

Application::Application() : debugSettings_{make<xaml::DebugSettings>()} {
    if (current_application()) throw hresult_illegal_method_call{u"Only one application object can exist."};
    // Balanced by the Release in lifecycle::end, so the object stays alive even if the callback
    // keeps no pointer to it.
    AddRef();  // the platform's reference
    current_application() = this;
    // The handler captures nothing and looks the application up at each call, so it does not
    // depend on this object still existing.
    ui_dispatcher::main().set_unhandled_error_handler([](hresult code) {
        hstring message;
        if (auto info = GetRestrictedErrorInfo()) {
            hresult info_code = 0;
            // The stored error info may belong to another failure. Its text counts only if its
            // code equals the reported one; otherwise the message is emptied and, with an
            // application present, message_for supplies it.
            if (failed(info->GetErrorDetails(&info_code, &message)) || info_code != code) message = {};
        }
        if (auto application = Current()) {
            application->report_unhandled_error(code, message.empty() ? message_for(code) : message);
        } else {
            terminate_for_unhandled_error(code, message);
        }
    });
}

Application::~Application() {
    if (current_application() == this) current_application() = nullptr;
}

void Application::Start(com_ptr<ApplicationInitializationCallback> const& callback) {
    if (!callback) throw hresult_invalid_argument{u"Application.Start needs an initialisation callback."};
    installed_backend().host.run(callback.get());
}

com_ptr<Application> Application::Current() { return com_ptr<Application>{current_application()}; }

void Application::LoadComponent(IInspectable* component, Uri* resourceLocator, ComponentResourceLocation location) {
    if (!component || !resourceLocator) throw hresult_null_pointer{u"LoadComponent needs a component and a locator."};
    if (location != ComponentResourceLocation::Application)
        throw hresult_invalid_argument{u"Only markup of the application package can be loaded."};
    markup_loader::load(component, *resourceLocator);
}

void Application::Exit() { installed_backend().host.exit(); }

hresult Application::OnLaunched(LaunchActivatedEventArgs*) noexcept { return S_OK; }

void Application::report_unhandled_error(hresult code, hstring const& message) {
    auto args = make<UnhandledExceptionEventArgs>(code, message);
    // Keeps the object alive while the handlers run, as one of them may drop another reference.
    com_ptr<Application> self{this};
    unhandledException_(static_cast<IInspectable*>(this), args.get());
    if (!args->Handled()) terminate_for_unhandled_error(code, message);
}

void Application::raise_suspending() {
    auto args = make<SuspendingEventArgs>();
    suspending_(static_cast<IInspectable*>(this), args.get());
}

namespace lifecycle {

void initialize(ApplicationInitializationCallback* callback) {
    auto params = make<ApplicationInitializationCallbackParams>();
    check_hresult(callback->Invoke(params.get()));
    if (!Application::Current())
        throw hresult_illegal_method_call{u"The initialisation callback did not construct an application."};
}

void launch(hstring const& arguments) {
    auto application = Application::Current();
    if (!application) throw hresult_illegal_method_call{u"There is no application to launch."};
    auto args = make<LaunchActivatedEventArgs>(arguments, previous_state());
    // Set after args took the old value: a first launch sees NotRunning, a second one before end
    // sees Running.
    previous_state() = ApplicationExecutionState::Running;
    hresult result = application.as<IApplicationOverrides>()->OnLaunched(args.get());
    if (failed(result)) {
        hresult_error error{result, GetRestrictedErrorInfo()};
        application->report_unhandled_error(error.code(), error.message());
    }
}

hstring launch_arguments() {
    std::string joined;
    auto const& arguments = process_start::arguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    return hstring::from_utf8(joined);
}

void end() {
    Window::close_current();
    ui_dispatcher::main().run_pending();  // continuations still queued run before the application goes
    Application* application = current_application();
    // Cleared before Release, so Current() answers null during destruction instead of handing out
    // a reference to a dying object.
    current_application() = nullptr;
    previous_state() = ApplicationExecutionState::NotRunning;
    if (application) application->Release();
}

}  // namespace lifecycle

}  // namespace platform::xaml
