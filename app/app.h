#pragma once

#include "platform/xaml/application.h"
#include "platform/xaml/frame.h"
#include "platform/xaml/metadata.h"
#include "xaml-metadata/xaml_type_info_provider.h"

namespace Tavolinquester {

using namespace platform::foundation;
namespace xaml = platform::xaml;

// The application object: launches into a root frame showing the player page, and answers the XAML
// framework's type questions through its metadata provider. Once constructed it is owned by the
// platform.
class App : public runtime_class<App, xaml::Application, xaml::IXamlMetadataProvider, listed<IWeakReferenceSource>> {
public:
    static constexpr guid iid = parse_guid("600B1B6C-32EA-496D-B0E3-68A96D956E6A");
    static constexpr std::u16string_view class_name = u"Tavolinquester.App";

    hresult OnLaunched(xaml::LaunchActivatedEventArgs* e) noexcept override;
    void OnSuspending(IInspectable* sender, xaml::SuspendingEventArgs* e);
    void OnNavigationFailed(IInspectable* sender, xaml::NavigationFailedEventArgs* e);

    // Type questions go to the one metadata provider, created on the first of them; its answers,
    // null and errors included, pass through unchanged.
    com_ptr<xaml::IXamlType> GetXamlType(xaml::TypeName const& type) override;
    com_ptr<xaml::IXamlType> GetXamlType(hstring const& fullName) override;
    // No XML namespace definitions: a new empty list, without asking the provider.
    std::vector<xaml::XmlnsDefinition> GetXmlnsDefinitions() override;

    // Whether the provider exists yet.
    bool has_metadata_provider() const noexcept { return static_cast<bool>(metadataProvider); }

protected:
    App();

private:
    void InitializeComponent();
    void Launch(xaml::LaunchActivatedEventArgs& e);
    XamlTypeInfo::InfoProvider::XamlTypeInfoProvider& Provider();

    com_ptr<XamlTypeInfo::InfoProvider::XamlTypeInfoProvider> metadataProvider;
};

// The navigation target: the page class's type name.
xaml::TypeName MainPageTypeName();

// The application module's entry: the activation factory of "Tavolinquester.MainPage", the one
// activatable class of the process; class-not-registered for every other name.
hresult GetActivationFactory(hstring const& class_name, IActivationFactory** factory) noexcept;

// The application entry: ignores the arguments, runs the application, returns when it has ended.
int ApplicationEntry(std::vector<hstring> const& arguments);

// An error that escaped the application entry ends the process at once.
[[noreturn]] void FailFast(hresult_error const& error) noexcept;

}  // namespace Tavolinquester
