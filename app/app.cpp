/*
 * Starts the XAML application, brings up its main page and supplies the fail-fast exit.
 * ApplicationEntry hands the framework a callback that makes the App, whose constructor attaches
 * its event handlers ahead of OnLaunched. Launch then finds or builds the root frame and navigates
 * it by type name. GetActivationFactory answers to that same class name, so the two have to agree.
 */
#include "app/app.h"

#include "page/main_page.h"
#include "platform/foundation/process.h"
#include "platform/xaml/window.h"

namespace Tavolinquester {

namespace {

void OnUnhandledException(IInspectable*, xaml::UnhandledExceptionEventArgs* e) {
    if (IsDebuggerPresent()) {
        [[maybe_unused]] hstring errorMessage = e->Message();  // to read at the break
        debug_break();
    }
    // Handled stays false: the platform's own handling follows.
}

void NavigateToMainPage(xaml::Frame& rootFrame, xaml::LaunchActivatedEventArgs const& e) {
    // The result is of no interest: a failure arrives as NavigationFailed.
    [[maybe_unused]] bool navigated = rootFrame.Navigate(MainPageTypeName(), box_value(e.Arguments()).get());
}

}  // namespace

xaml::TypeName MainPageTypeName() { return {hstring{MainPage::class_name}, xaml::TypeKind::Custom}; }

App::App() {
    InitializeComponent();
    // A weak delegate, so that the application's own event holds no reference back to it.
    Suspending(make_weak_delegate<xaml::SuspendingEventHandler>(this, &App::OnSuspending));
}

void App::InitializeComponent() {
    UnhandledException(make_delegate<xaml::UnhandledExceptionEventHandler>(&OnUnhandledException));
}

// Whatever Launch throws becomes an error code here, since an exception leaving a noexcept method
// would terminate the process.
hresult App::OnLaunched(xaml::LaunchActivatedEventArgs* e) noexcept {
    try {
        Launch(*e);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

void App::Launch(xaml::LaunchActivatedEventArgs& e) {
    if (IsDebuggerPresent()) DebugSettings()->EnableFrameRateCounter(true);

    auto window = xaml::Window::Current();
    // Content of any other type is no error: it is replaced as on a first launch.
    com_ptr<xaml::Frame> rootFrame = window->Content().try_as<xaml::Frame>();
    if (!rootFrame) {
        rootFrame = make<xaml::Frame>();
        // Attached before the first Navigate, so that a failure of that very navigation already
        // reaches OnNavigationFailed.
        rootFrame->NavigationFailed(make_weak_delegate<xaml::NavigationFailedEventHandler>(this, &App::OnNavigationFailed));
        if (!rootFrame->Content()) NavigateToMainPage(*rootFrame, e);
        window->Content(rootFrame);  // navigated before it is placed in the window
        window->Activate();
    } else {
        // A frame that already shows a page keeps it: such a launch only activates the window, and
        // its arguments go nowhere.
        if (!rootFrame->Content()) NavigateToMainPage(*rootFrame, e);
        window->Activate();
    }
}

void App::OnSuspending(IInspectable*, xaml::SuspendingEventArgs*) {
    // Nothing is stored: no deferral is taken.
}

void App::OnNavigationFailed(IInspectable*, xaml::NavigationFailedEventArgs* e) {
    std::u16string message = u"Failed to load Page ";
    message += e->SourcePageType().Name.view();
    throw hresult_error{E_FAIL, hstring{message}};
}

// The returned reference stays valid as long as the App does, because the provider is not replaced
// once made.
XamlTypeInfo::InfoProvider::XamlTypeInfoProvider& App::Provider() {
    if (!metadataProvider) metadataProvider = make<XamlTypeInfo::InfoProvider::XamlTypeInfoProvider>();
    return *metadataProvider;
}

com_ptr<xaml::IXamlType> App::GetXamlType(xaml::TypeName const& type) { return Provider().ResolveTypeByTypeName(type); }

com_ptr<xaml::IXamlType> App::GetXamlType(hstring const& fullName) { return Provider().ResolveTypeByName(fullName); }

std::vector<xaml::XmlnsDefinition> App::GetXmlnsDefinitions() { return {}; }

hresult GetActivationFactory(hstring const& class_name, IActivationFactory** factory) noexcept {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    // The result is already null here, so a caller finds no stale pointer after a failure; on
    // success detach passes on the reference for the caller to release.
    if (class_name != MainPage::class_name) return REGDB_E_CLASSNOTREG;
    try {
        *factory = make<MainPageFactory>().detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

int ApplicationEntry(std::vector<hstring> const&) {
    xaml::Application::Start(make_delegate<xaml::ApplicationInitializationCallback>(
        [](xaml::ApplicationInitializationCallbackParams*) { (void)make<App>(); }));
    return 0;
}

void FailFast(hresult_error const& error) noexcept {
    // Only an error with details has something to report. They are put back on the thread so that
    // the fail-fast call below finds them next to the code.
    if (auto const& info = error.error_info()) {
        RoReportUnhandledError(info.get());
        SetRestrictedErrorInfo(info.get());
    }
    RoFailFastWithErrorContext(error.code());
}

}  // namespace Tavolinquester
