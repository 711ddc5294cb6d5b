#pragma once

#include <memory>
#include <vector>

#include "platform/media/playback_engine.h"
#include "platform/xaml/ui_element.h"

namespace platform::media {

using xaml::ExceptionRoutedEventArgs;
using xaml::ExceptionRoutedEventHandler;
using xaml::RoutedEventHandler;

// A media's cover as the element keeps it: the encoded picture, copied from the source so that it
// outlives it, and what it decodes to.
struct media_cover {
    CoverInfo info;
    std::vector<std::uint8_t> bytes;
};

// Plays a media source in its area of the page. It keeps the source it was given until it gets
// another one; a new source stops and releases the old one's playback at once.
class MediaElement : public runtime_class<MediaElement, xaml::FrameworkElement> {
public:
    static constexpr guid iid = parse_guid("C9532D92-5F0C-4281-A0C3-84D6016A414E");
    static constexpr std::u16string_view class_name = u"Windows.UI.Xaml.Controls.MediaElement";

    void SetMediaStreamSource(IMediaSource* source);
    // Where the element plays: given by whoever shows it, for the sources set from then on. Without
    // one it plays unseen and unheard.
    void output(std::shared_ptr<media_output> value) {
        output_ = std::move(value);
        if (output_) output_->subtitles()->shift(subtitleDelay_);
    }
    com_ptr<IMediaSource> const& source() const noexcept { return source_; }

    void Play();
    void Pause();
    // Back to the start, paused. A source still opening is given up: the element is closed.
    void Stop();

    // In microseconds from the start. Moving it is told as "Position"; playing on is not.
    std::int64_t Position() const noexcept;
    void Position(std::int64_t value);
    std::int64_t NaturalDuration() const noexcept { return description_.durationMicroseconds; }
    MediaDescription const& description() const noexcept { return description_; }
    // The media's chapters in time order once it opened; empty before, and for media without any.
    std::vector<ChapterInfo> const& Chapters() const noexcept { return description_.chapters; }
    // The media's cover once it opened; null before, and for media without one. A change is told
    // as "Cover".
    std::shared_ptr<media_cover const> const& cover() const noexcept { return cover_; }
    // The last thing the source told about the media that does not end its playback (a part that
    // could not be loaded, a file cut short); empty for none. A change is told as "Notice".
    hstring const& notice() const noexcept { return notice_; }

    MediaElementState CurrentState() const noexcept { return state_; }
    bool AutoPlay() const noexcept { return autoPlay_; }
    void AutoPlay(bool value) { set(autoPlay_, value, u"AutoPlay"); }
    bool AreTransportControlsEnabled() const noexcept { return transportControls_; }
    void AreTransportControlsEnabled(bool value) { set(transportControls_, value, u"AreTransportControlsEnabled"); }
    double Volume() const noexcept { return volume_; }
    void Volume(double value);
    bool IsMuted() const noexcept { return muted_; }
    void IsMuted(bool value);
    // How fast the media plays: 0.5 to 2, the sound at its own pitch. Kept for the next source.
    double PlaybackRate() const noexcept { return rate_; }
    void PlaybackRate(double value);
    // Whether interlaced video is made whole, a picture for each field (on at first); progressive
    // video is untouched either way. Kept for the next source.
    bool IsDeinterlacing() const noexcept { return deinterlace_; }
    void IsDeinterlacing(bool value);
    // Whether loud and quiet passages of the sound are brought to one loudness, never above full
    // scale (off at first). Kept for the next source.
    bool EvensLoudness() const noexcept { return evenLoudness_; }
    void EvensLoudness(bool value);
    // Whether the picture covers the whole area, its edges cut, rather than fitting inside it with
    // bars; and the shape it is shown in, width over height (0: the media's own). Kept while the
    // media plays: a new source starts fitted, in its own shape. Changes are told as "FillsArea" and
    // "PictureAspect".
    bool FillsArea() const noexcept { return shape_.fill; }
    void FillsArea(bool value);
    double PictureAspect() const noexcept { return shape_.aspect; }
    void PictureAspect(double value);

    // How much later than the picture the sound is heard (negative: earlier), in microseconds, on a
    // whole step within the bound (sync_offsets.h). Kept for the next source, as a sound device's lag
    // stays with the device. A change is told as "SoundDelay".
    std::int64_t SoundDelay() const noexcept { return soundDelay_; }
    void SoundDelay(std::int64_t value);
    // How much later than their own times subtitles show and hide (negative: earlier), bounded the
    // same way. It belongs to the media that plays: a new source starts at 0. Told as "SubtitleDelay".
    std::int64_t SubtitleDelay() const noexcept { return subtitleDelay_; }
    void SubtitleDelay(std::int64_t value);

    // The audio and subtitle tracks of the media, once it opened (empty before and for a source
    // without tracks to choose), and the one playing of each (-1: none). A change is told as
    // "Tracks". Choosing another keeps the position.
    std::vector<TrackInfo> const& AudioTracks() const noexcept { return audioTracks_; }
    std::vector<TrackInfo> const& SubtitleTracks() const noexcept { return subtitleTracks_; }
    std::int32_t AudioTrackIndex() const noexcept { return audioTrack_; }
    std::int32_t SubtitleTrackIndex() const noexcept { return subtitleTrack_; }
    void AudioTrackIndex(std::int32_t index) { choose_track(SampleKind::Audio, index); }
    void SubtitleTrackIndex(std::int32_t index) { choose_track(SampleKind::Subtitle, index); }
    // Adds a subtitle file to the media that plays and shows it: its track's index. Raises the
    // source's error (a file that is no subtitles, named in the message; media still opening, or
    // without pictures), and then nothing changes; one when no media plays. Told as "Tracks".
    std::int32_t AddSubtitleFile(hstring const& path);

    event_token MediaOpened(com_ptr<RoutedEventHandler> const& handler) { return mediaOpened_.add(handler); }
    void MediaOpened(event_token token) noexcept { mediaOpened_.remove(token); }
    event_token MediaEnded(com_ptr<RoutedEventHandler> const& handler) { return mediaEnded_.add(handler); }
    void MediaEnded(event_token token) noexcept { mediaEnded_.remove(token); }
    event_token CurrentStateChanged(com_ptr<RoutedEventHandler> const& handler) { return stateChanged_.add(handler); }
    void CurrentStateChanged(event_token token) noexcept { stateChanged_.remove(token); }
    event_token MediaFailed(com_ptr<ExceptionRoutedEventHandler> const& handler) { return mediaFailed_.add(handler); }
    void MediaFailed(event_token token) noexcept { mediaFailed_.remove(token); }
    std::size_t media_failed_handler_count() const noexcept { return mediaFailed_.size(); }

    // Playback failed: raises MediaFailed with the error text, and playback ends.
    void raise_media_failed(hstring const& errorMessage);

    // What the element was asked to do, in order, for the headless side and tests.
    enum class request { stop, set_source };
    std::vector<request> const& requests() const noexcept { return requests_; }
    playback_engine::statistics playback_counts() const noexcept;

protected:
    MediaElement() = default;
    ~MediaElement() override;

private:
    void state(MediaElementState value);
    double gain() const noexcept { return muted_ ? 0.0 : volume_; }
    void raise(event<RoutedEventHandler>& which);
    void learn_tracks();
    void learn_cover();
    void forget_tracks();
    void choose_track(SampleKind kind, std::int32_t index);

    com_ptr<IMediaSource> source_;
    std::shared_ptr<media_output> output_;
    std::unique_ptr<playback_engine> engine_;
    MediaDescription description_;
    std::shared_ptr<media_cover const> cover_;
    hstring notice_;
    MediaElementState state_ = MediaElementState::Closed;
    bool autoPlay_ = true;
    bool transportControls_ = false;
    double volume_ = 0.5;
    bool muted_ = false;
    double rate_ = 1;
    bool deinterlace_ = true;
    bool evenLoudness_ = false;
    picture_shape shape_;
    std::int64_t soundDelay_ = 0;
    std::int64_t subtitleDelay_ = 0;
    std::vector<TrackInfo> audioTracks_, subtitleTracks_;
    std::int32_t audioTrack_ = -1, subtitleTrack_ = -1;
    event<RoutedEventHandler> mediaOpened_;
    event<RoutedEventHandler> mediaEnded_;
    event<RoutedEventHandler> stateChanged_;
    event<ExceptionRoutedEventHandler> mediaFailed_;
    std::vector<request> requests_;
};

// The media element joins the markup's element classes. Called by the platform's start-up; once is
// enough, and later calls find it there.
void register_markup_types();

}  // namespace platform::media
