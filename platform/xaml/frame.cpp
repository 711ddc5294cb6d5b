#include "platform/xaml/frame.h"

#include "platform/xaml/application.h"
#include "platform/xaml/metadata.h"

namespace platform::xaml {

void Page::OnNavigatedTo(NavigationEventArgs*) {}

namespace {

// The object for a page type. An application that answers type questions describes its pages
// itself; otherwise the page class is activated by name.
com_ptr<IInspectable> create_instance(TypeName const& type) {
    auto application = Application::Current();
    if (auto provider = application.try_as<IXamlMetadataProvider>()) {
        com_ptr<IXamlType> pageType = provider->GetXamlType(type);
        if (!pageType)
            throw hresult_class_not_registered{hstring::from_utf8("No type named \"" + type.Name.to_utf8() + "\" is known.")};
        if (!pageType->IsConstructible())
            throw hresult_error{E_FAIL, hstring::from_utf8("The type \"" + type.Name.to_utf8() + "\" cannot be constructed.")};
        return pageType->ActivateInstance();
    }
    return activate_instance(type.Name);
}

// The page for a type name. A factory that answers success without an object has created no page.
com_ptr<Page> create_page(TypeName const& type) {
    com_ptr<IInspectable> instance = create_instance(type);
    if (!instance)
        throw hresult_null_pointer{hstring::from_utf8("Creating \"" + type.Name.to_utf8() + "\" gave no object.")};
    return instance.as<Page>();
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
