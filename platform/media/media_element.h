#pragma once

#include <vector>

#include "platform/media/media_source.h"
#include "platform/xaml/ui_element.h"

namespace platform::media {

using xaml::ExceptionRoutedEventArgs;
using xaml::ExceptionRoutedEventHandler;

enum class MediaElementState : std::int32_t { Closed = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4, Stopped = 5 };

// Plays a media source in its area of the page. It keeps the source it was given until it gets
// another one.
class MediaElement : public runtime_class<MediaElement, xaml::FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("C9532D92-5F0C-4281-A0C3-84D6016A414E");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.MediaElement";

    void Stop();
    void SetMediaStreamSource(IMediaSource* source);
    com_ptr<IMediaSource> const& source() const noexcept { return source_; }

    MediaElementState CurrentState() const noexcept { return state_; }
    bool AutoPlay() const noexcept { return autoPlay_; }
    void AutoPlay(bool value) { set(autoPlay_, value, u"AutoPlay"); }
    bool AreTransportControlsEnabled() const noexcept { return transportControls_; }
    void AreTransportControlsEnabled(bool value) { set(transportControls_, value, u"AreTransportControlsEnabled"); }

    event_token MediaFailed(com_ptr<ExceptionRoutedEventHandler> const& handler) { return mediaFailed_.add(handler); }
    void MediaFailed(event_token token) noexcept { mediaFailed_.remove(token); }
    std::size_t media_failed_handler_count() const noexcept { return mediaFailed_.size(); }

    // Playback failed: raises MediaFailed with the engine's error text.
    void raise_media_failed(hstring const& errorMessage);

    // What the element was asked to do, in order, for the headless side and tests.
    enum class request { stop, set_source };
    std::vector<request> const& requests() const noexcept { return requests_; }

protected:
    MediaElement() = default;

private:
    void state(MediaElementState value) { set(state_, value, u"CurrentState"); }

    com_ptr<IMediaSource> source_;
    MediaElementState state_ = MediaElementState::Closed;
    bool autoPlay_ = true;
    bool transportControls_ = false;
    event<ExceptionRoutedEventHandler> mediaFailed_;
    std::vector<request> requests_;
};

}  // namespace platform::media
