#pragma once

#include "platform/media/media_element.h"
#include "platform/quillmark/quillmark_mss.h"
#include "platform/storage/file_open_picker.h"
#include "platform/xaml/component_connector.h"
#include "platform/xaml/frame.h"

namespace Tavolinquester {

using namespace platform::foundation;
namespace xaml = platform::xaml;
namespace media = platform::media;
namespace storage = platform::storage;
namespace quillmark = platform::quillmark;

// The player page: opens a picked file or a typed stream address through the media-source component
// and hands the component's media source to the media element. Everything runs on the UI thread.
class MainPage : public runtime_class<MainPage, xaml::Page, xaml::IComponentConnector, xaml::IComponentConnector2,
                                      listed<IWeakReferenceSource>> {
public:
    static constexpr guid iid = parse_guid("0C43EE31-882E-4776-8DB5-612943A7C395");
    static constexpr std::u16string_view class_name = u"Tavolinquester.MainPage";

    // Loads the page's markup once; a second call does nothing.
    void InitializeComponent();

    hresult Connect(std::int32_t connectionId, IInspectable* target) noexcept override;
    hresult GetBindingConnector(std::int32_t connectionId, IInspectable* target,
                                xaml::IComponentConnector** result) noexcept override;

    void OnOpenFileClick(IInspectable* sender, xaml::RoutedEventArgs* e);
    void OnAddressKeyUp(IInspectable* sender, xaml::KeyRoutedEventArgs* e);
    void OnMediaFailed(IInspectable* sender, xaml::ExceptionRoutedEventArgs* e);

protected:
    MainPage();

private:
    friend class MainPageProbe;  // tests read the fields

    void ConnectElement(std::int32_t connectionId, IInspectable* target);
    // Continuation A: the picker closed.
    void OnFilePicked(AsyncOperation<com_ptr<storage::StorageFile>>& pick);
    // Continuation B: the picked file's open finished, successfully or not.
    void OnFileOpened(AsyncOperation<com_ptr<storage::IRandomAccessStream>>& open);
    void PublishResult(com_ptr<quillmark::IQuillmarkMSS> const& result);
    void ShowErrorMessage(hstring const& message);

    // Released in reverse order when the page goes: sourceComponent first, splitView last.
    bool contentLoaded = false;
    com_ptr<xaml::SplitView> splitView;
    com_ptr<xaml::FontIcon> markupElement2;
    com_ptr<xaml::TextBlock> markupElement3;
    com_ptr<xaml::ToggleSwitch> firstFlagSwitch;
    com_ptr<xaml::ToggleSwitch> secondFlagSwitch;
    com_ptr<media::MediaElement> mediaElement;
    com_ptr<quillmark::IQuillmarkMSS> sourceComponent;
};

// The factory of the activatable class "Tavolinquester.MainPage": parameterless activation only.
class MainPageFactory : public runtime_class<MainPageFactory, object_base, IActivationFactory> {
public:
    static constexpr std::u16string_view class_name = u"Tavolinquester.MainPage";
    hresult ActivateInstance(IInspectable** instance) noexcept override;

protected:
    MainPageFactory() = default;
};

}  // namespace Tavolinquester
