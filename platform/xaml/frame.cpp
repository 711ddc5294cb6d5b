#include "platform/xaml/frame.h"

namespace platform::xaml {

void Page::OnNavigatedTo(NavigationEventArgs*) {}

namespace {

// The page object for a type name, through the activation registry.
com_ptr<Page> create_page(TypeName const& type) {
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
