#include "platform/media/media_element.h"

namespace platform::media {

void MediaElement::Stop() {
    requests_.push_back(request::stop);
    if (source_) state(MediaElementState::Stopped);
}

void MediaElement::SetMediaStreamSource(IMediaSource* source) {
    requests_.push_back(request::set_source);
    source_ = com_ptr<IMediaSource>{source};
    state(source_ ? MediaElementState::Opening : MediaElementState::Closed);
}

void MediaElement::raise_media_failed(hstring const& errorMessage) {
    com_ptr<IInspectable> self{static_cast<IInspectable*>(this)};
    auto args = make<ExceptionRoutedEventArgs>(self, errorMessage);
    state(MediaElementState::Closed);
    mediaFailed_(self.get(), args.get());
}

}  // namespace platform::media
