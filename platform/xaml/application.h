#pragma once

#include "platform/xaml/component_connector.h"

namespace platform::xaml {

enum class ApplicationExecutionState : std::int32_t {
    NotRunning = 0,
    Running = 1,
    Suspended = 2,
    Terminated = 3,
    ClosedByUser = 4,
};

class LaunchActivatedEventArgs : public runtime_class<LaunchActivatedEventArgs> {
public:
    static constexpr guid iid = parse_guid("F81E1FD4-0832-4507-AAB8-4E0BC198A28C");
    static constexpr std::u16string_view class_name = u"Windows.ApplicationModel.Activation.LaunchActivatedEventArgs";

    hstring const& Arguments() const noexcept { return arguments_; }
    ApplicationExecutionState PreviousExecutionState() const noexcept { return previous_; }

protected:
    LaunchActivatedEventArgs(hstring arguments, ApplicationExecutionState previous)
        : arguments_{std::move(arguments)}, previous_{previous} {}

private:
    hstring arguments_;
    ApplicationExecutionState previous_;
};

class UnhandledExceptionEventArgs : public runtime_class<UnhandledExceptionEventArgs> {
public:
    static constexpr guid iid = parse_guid("84507302-0529-4589-A590-ABC71FCE5DD3");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.UnhandledExceptionEventArgs";

    hresult Exception() const noexcept { return exception_; }
    hstring const& Message() const noexcept { return message_; }
    bool Handled() const noexcept { return handled_; }
    void Handled(bool value) noexcept { handled_ = value; }

protected:
    UnhandledExceptionEventArgs(hresult exception, hstring message)
        : exception_{exception}, message_{std::move(message)} {}

private:
    hresult exception_;
    hstring message_;
    bool handled_ = false;
};

class SuspendingEventArgs : public runtime_class<SuspendingEventArgs> {
public:
    static constexpr guid iid = parse_guid("D64DE637-9126-4580-A28F-485B11D02E50");
    static constexpr std::u16string_view class_name = u"Windows.ApplicationModel.SuspendingEventArgs";

    // A handler that needs time takes a deferral; suspension waits for it. Counted for tests.
    void GetDeferral() noexcept { ++deferrals_; }
    std::size_t deferral_count() const noexcept { return deferrals_; }

protected:
    SuspendingEventArgs() = default;

private:
    std::size_t deferrals_ = 0;
};

class ApplicationInitializationCallbackParams : public runtime_class<ApplicationInitializationCallbackParams> {
public:
    static constexpr guid iid = parse_guid("D8C15F21-C02B-4AB3-AFFE-535216A4FAA0");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.ApplicationInitializationCallbackParams";

protected:
    ApplicationInitializationCallbackParams() = default;
};

struct ApplicationInitializationCallback : delegate_interface<ApplicationInitializationCallbackParams*> {
    static constexpr guid iid = parse_guid("829993B8-7CB8-40D0-8752-4B191DCF2ED9");
};
struct UnhandledExceptionEventHandler : delegate_interface<IInspectable*, UnhandledExceptionEventArgs*> {
    static constexpr guid iid = parse_guid("58F122BB-EA05-4A2D-8B0E-5930358F8462");
};
struct SuspendingEventHandler : delegate_interface<IInspectable*, SuspendingEventArgs*> {
    static constexpr guid iid = parse_guid("09AA8230-FE82-4538-AC18-B83A424CB5E9");
};

class DebugSettings : public runtime_class<DebugSettings> {
public:
    static constexpr guid iid = parse_guid("B0589733-5BBD-43BC-BE2E-9B77AEA86761");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.DebugSettings";

    bool EnableFrameRateCounter() const noexcept { return frameRateCounter_; }
    void EnableFrameRateCounter(bool value);

    // The presenter that draws the counter hears of the change.
    void on_frame_rate_counter_changed(std::function<void(bool)> observer) { observer_ = std::move(observer); }

protected:
    DebugSettings() = default;

private:
    bool frameRateCounter_ = false;
    std::function<void(bool)> observer_;
};

// The overridable entries of an application, called by the platform; they answer with codes.
struct IApplicationOverrides : virtual IInspectable {
    static constexpr guid iid = parse_guid("116263C8-B3AF-45A3-A494-8ADC56BCEE78");
    virtual hresult OnLaunched(LaunchActivatedEventArgs* args) noexcept = 0;

protected:
    ~IApplicationOverrides() = default;
};

// The XAML application. An application class derives from it; once constructed, the platform holds
// it until the application ends.
class Application : public runtime_class<Application, object_base, IApplicationOverrides> {
public:
    static constexpr guid iid = parse_guid("EA497B8F-7ECD-4796-AFBA-88C49E68AA46");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Application";

    // Runs the application: the callback constructs it, the platform launches it and runs the UI
    // loop. Returns when the application ends.
    static void Start(com_ptr<ApplicationInitializationCallback> const& callback);
    static com_ptr<Application> Current();
    // Builds the component's content from the markup document at the locator, calling its
    // IComponentConnector for every connection identifier; a failure is raised as its platform error.
    static void LoadComponent(IInspectable* component, Uri* resourceLocator, ComponentResourceLocation location);

    event_token UnhandledException(com_ptr<UnhandledExceptionEventHandler> const& handler) {
        return unhandledException_.add(handler);
    }
    void UnhandledException(event_token token) noexcept { unhandledException_.remove(token); }
    event_token Suspending(com_ptr<SuspendingEventHandler> const& handler) { return suspending_.add(handler); }
    void Suspending(event_token token) noexcept { suspending_.remove(token); }

    com_ptr<xaml::DebugSettings> const& DebugSettings() const noexcept { return debugSettings_; }

    // Asks the platform to end the application.
    void Exit();

    // The default launch does nothing.
    hresult OnLaunched(LaunchActivatedEventArgs* args) noexcept override;

    // The platform side: an error nobody handled raises UnhandledException; unless a handler marks it
    // handled, the process ends with the error's code and message.
    void report_unhandled_error(hresult code, hstring const& message);
    void raise_suspending();
    std::size_t unhandled_exception_handler_count() const noexcept { return unhandledException_.size(); }
    std::size_t suspending_handler_count() const noexcept { return suspending_.size(); }

protected:
    Application();
    ~Application() override;

private:
    event<UnhandledExceptionEventHandler> unhandledException_;
    event<SuspendingEventHandler> suspending_;
    com_ptr<xaml::DebugSettings> debugSettings_;
};

}  // namespace platform::xaml
