/*
 * Ties the markup's elements to the page's fields and handlers, then carries a picked file or a
 * typed address to the media element. The constructor uses splitView as soon as the load returns,
 * so its Connect call must come during the load. A file passes through OnOpenFileClick,
 * OnFilePicked and OnFileOpened, each continuing when the asynchronous step before it completes;
 * an address needs OnAddressKeyUp alone. Both routes meet in PublishResult, and an hresult_error
 * caught on either ends in ShowErrorMessage.
 */
#include "page/main_page.h"

#include "platform/popups/message_dialog.h"
#include "platform/xaml/application.h"

namespace Tavolinquester {

using platform::popups::MessageDialog;

namespace {

constexpr char16_t cannot_open_media[] = u"Cannot open media";

// An element the page cannot do without.
template <typename T>
com_ptr<T> const& required(com_ptr<T> const& element) {
    // The throw comes before a member call could reach the null pointer; otherwise the argument
    // itself comes back, so callers can chain onto it.
    if (!element) throw hresult_null_pointer{u"The page markup lacks an element the page needs."};
    return element;
}

}  // namespace

MainPage::MainPage() {
    InitializeComponent();
    required(splitView)->IsPaneOpen(true);
}

void MainPage::InitializeComponent() {
    if (contentLoaded) return;
    contentLoaded = true;  // before loading: a failed load is not attempted again
    auto resourceLocator = make<Uri>(hstring{u"ms-appx:///MainPage.xaml"});
    xaml::Application::LoadComponent(static_cast<IInspectable*>(this), resourceLocator.get(),
                                     xaml::ComponentResourceLocation::Application);
}

// An exception leaving a noexcept method would end the process, so whatever ConnectElement throws
// goes back to the caller as a code.
hresult MainPage::Connect(std::int32_t connectionId, IInspectable* target) noexcept {
    try {
        ConnectElement(connectionId, target);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// The case numbers must agree with the ids passed in for the page's elements; an id without a case
// is ignored and Connect still answers S_OK.
void MainPage::ConnectElement(std::int32_t connectionId, IInspectable* target) {
    switch (connectionId) {
    case 1: splitView = cast<xaml::SplitView>(target); break;
    case 2: markupElement2 = cast<xaml::FontIcon>(target); break;
    case 3: markupElement3 = cast<xaml::TextBlock>(target); break;
    case 4: firstFlagSwitch = cast<xaml::ToggleSwitch>(target); break;
    case 5: secondFlagSwitch = cast<xaml::ToggleSwitch>(target); break;
    case 6: {
        auto element = cast<xaml::AppBarButton>(target);
        auto handler = make_weak_delegate<xaml::RoutedEventHandler>(this, &MainPage::OnOpenFileClick);
        auto buttonBase = required(element).as<xaml::ButtonBase>();
        buttonBase->Click(handler);
        break;
    }
    case 7: {
        auto element = cast<xaml::TextBox>(target);
        auto handler = make_weak_delegate<xaml::KeyEventHandler>(this, &MainPage::OnAddressKeyUp);
        auto uiElement = required(element).as<xaml::UIElement>();
        uiElement->KeyUp(handler);
        break;
    }
    case 8:
        // The page owns this element through a field, so a handler that held the page strongly
        // would close a reference cycle and keep both alive; hence the weak delegate.
        mediaElement = cast<media::MediaElement>(target);
        required(mediaElement)->MediaFailed(make_weak_delegate<xaml::ExceptionRoutedEventHandler>(this, &MainPage::OnMediaFailed));
        break;
    default: break;
    }
    contentLoaded = true;
}

hresult MainPage::GetBindingConnector(std::int32_t, IInspectable*, xaml::IComponentConnector** result) noexcept {
    if (result) *result = nullptr;
    return S_OK;
}

void MainPage::OnOpenFileClick(IInspectable*, xaml::RoutedEventArgs*) {
    auto picker = make<storage::FileOpenPicker>();
    picker->ViewMode(storage::PickerViewMode::Thumbnail);
    picker->SuggestedStartLocation(storage::PickerLocationId::VideosLibrary);
    picker->FileTypeFilter()->Append(u"*");
    // The continuation holds the page until it has run.
    picker->PickSingleFileAsync()->Completed([page = com_ptr<MainPage>{this}](auto const& pick, AsyncStatus) {
        page->OnFilePicked(*pick);
    });
}

void MainPage::OnFilePicked(AsyncOperation<com_ptr<storage::StorageFile>>& pick) {
    com_ptr<storage::StorageFile> file;
    // Declared outside the try because the continuation is attached after it, where only a started
    // open arrives.
    com_ptr<AsyncOperation<com_ptr<storage::IRandomAccessStream>>> open;
    try {
        if (pick.Status() == AsyncStatus::Canceled) return;  // as good as dismissed
        file = pick.GetResults();
        if (!file) return;  // dismissed: nothing is stopped, shown or changed
        required(mediaElement)->Stop();
        open = file->OpenAsync(storage::FileAccessMode::Read);
    } catch (hresult_error const& error) {
        // A failed pick, or an open that cannot start, is reported like a failed open.
        ShowErrorMessage(error.message());
        return;
    }
    open->Completed([page = com_ptr<MainPage>{this}](auto const& finished, AsyncStatus) {
        page->OnFileOpened(*finished);
    });
}

void MainPage::OnFileOpened(AsyncOperation<com_ptr<storage::IRandomAccessStream>>& open) {
    try {
        // The switches as they are now, when the open has finished, not as they were at the click.
        bool firstFlag = required(firstFlagSwitch)->IsOn();
        bool secondFlag = required(secondFlagSwitch)->IsOn();
        // No status is checked first: a failed open comes out of GetResults as an error, which the
        // catch below shows.
        com_ptr<storage::IRandomAccessStream> stream = open.GetResults();
        auto statics = get_activation_factory<quillmark::IQuillmarkMSSStatics>(quillmark::class_name);
        com_ptr<quillmark::IQuillmarkMSS> result;
        check_hresult(statics->CreateFromStream(stream.get(), firstFlag, secondFlag, result.put()));
        PublishResult(result);
    } catch (hresult_error const& error) {
        ShowErrorMessage(error.message());
    }
}

void MainPage::OnAddressKeyUp(IInspectable* sender, xaml::KeyRoutedEventArgs* e) {
    hstring address = required(cast<xaml::TextBox>(sender))->Text();
    // Key releases other than Enter, and Enter in an empty box, leave here, before the event is
    // marked handled or playback is stopped.
    if (e->Key() != xaml::VirtualKey::Enter || address.empty()) return;
    e->Handled(true);
    bool firstFlag = required(firstFlagSwitch)->IsOn();
    bool secondFlag = required(secondFlagSwitch)->IsOn();
    auto options = make<PropertySet>();
    // Stopping comes before the attempt, so an address that fails leaves playback stopped while
    // sourceComponent still holds the earlier object.
    required(mediaElement)->Stop();
    // A mistyped or dead address is the component's error; it is shown, not raised out of the key
    // handler, where it would end the player.
    try {
        auto statics = get_activation_factory<quillmark::IQuillmarkMSSStatics>(quillmark::class_name);
        com_ptr<quillmark::IQuillmarkMSS> result;
        check_hresult(statics->CreateFromAddress(address, firstFlag, secondFlag, options.get(), result.put()));
        PublishResult(result);
    } catch (hresult_error const& error) {
        ShowErrorMessage(error.message());
    }
}

// Call it inside a try that catches hresult_error, as both callers do: a failing GetSource throws,
// while a null result or null source shows the fixed message and returns normally. The pane closes
// only once the media element has its source, so after a failure it stays as it was.
void MainPage::PublishResult(com_ptr<quillmark::IQuillmarkMSS> const& result) {
    sourceComponent = result;  // the previous object goes only now, also when the new result is null
    if (!sourceComponent) {
        ShowErrorMessage(cannot_open_media);
        return;
    }
    com_ptr<media::IMediaSource> source;
    check_hresult(sourceComponent->GetSource(source.put()));
    if (!source) {
        ShowErrorMessage(cannot_open_media);
        return;
    }
    required(mediaElement)->SetMediaStreamSource(source.get());
    required(splitView)->IsPaneOpen(false);
}

void MainPage::OnMediaFailed(IInspectable*, xaml::ExceptionRoutedEventArgs* e) { ShowErrorMessage(e->ErrorMessage()); }

void MainPage::ShowErrorMessage(hstring const& message) {
    auto dialog = make<MessageDialog>(message);
    dialog->ShowAsync();  // returns at once; the dialog stays up after the handler has finished
}

// The result is nulled before construction, so a failing constructor leaves no stale pointer
// behind its error code; on success detach hands the new page's reference to the caller.
hresult MainPageFactory::ActivateInstance(IInspectable** instance) noexcept {
    if (!instance) return E_POINTER;
    *instance = nullptr;
    try {
        *instance = static_cast<IInspectable*>(make<MainPage>().detach());
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace Tavolinquester
