#include "platform/xaml/frame.h"

#include "platform/xaml/application.h"
#include "platform/xaml/metadata.h"

namespace platform::xaml {

void Page::OnNavigatedTo(NavigationEventArgs*) {}

namespace {

// The page object for a type name. An application that answers type questions describes its pages
// itself; otherwise the page class is activated by name.
com_ptr<Page> create_page(TypeName const& type) {
    auto application = Application::Current();
    if (auto provider = application.try_as<IXamlMetadataProvider>()) {
        com_ptr<IXamlType> pageType = provider->GetXamlType(type);
        if (!pageType)
            throw hresult_class_not_registered{hstring::from_utf8("No type named \"" + type.Name.to_utf8() + "\" is known.")};
        if (!pageType->IsConstructible())
            throw hresult_error{E_FAIL, hstring::from_utf8("The type \"" + type.Name.to_utf8() + "\" cannot be constructed.")};
        return pageType->ActivateInstance().as<Page>();
    }
    return activate_instance(type.Name).as<Page>();
}

}  // namespace

bool Frame::Navigate(TypeName const& sourcePageType, IInspectable* parameter) {
    com_ptr<Page> page;
    try {
        page = create_page(sourcePageType);
    } catch (hresult_error const& error) {
        // A page that cannot be created is the frame's NavigationFailed, not its caller's error.
        auto args = make<NavigationFailedEventArgs>(error.code(), error.message(), sourcePageType);
        navigationFailed_(static_cast<IInspectable*>(this), args.get());
        return false;
    }
    parameter_ = com_ptr<IInspectable>{parameter};
    Content(page);
    auto args = make<NavigationEventArgs>(parameter_, sourcePageType);
    page->OnNavigatedTo(args.get());
    return true;
}

}  // namespace platform::xaml
