/*
 * Plays one source at a time through a playback_engine and turns the engine's events into
 * properties and routed events. Setting a source ends the old engine, clears what belonged to the
 * old media and builds a new engine with the settings that carry over. The setters store their
 * value first and pass it on only if there is something to receive it, so they also work before
 * playback. Tracks, covers, subtitle files and web pages are optional: the source is asked for an
 * interface for each.
 */
#include "platform/media/media_element.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/translation.h"
#include "platform/media/sync_offsets.h"
#include "platform/media/unplayed_web_page.h"
#include "platform/xaml/markup_setters.h"

namespace platform::media {

MediaElement::~MediaElement() = default;

void MediaElement::SetMediaStreamSource(IMediaSource* source) {
    requests_.push_back(request::set_source);
    engine_.reset();  // the old source's playback ends here, before the new one starts
    source_ = com_ptr<IMediaSource>{source};
    description_ = {};
    forget_tracks();
    // These three start afresh with each source, while rate, loudness, deinterlacing and sound
    // delay carry over to the next engine.
    FillsArea(false);
    PictureAspect(0);
    SubtitleDelay(0);
    if (cover_) {
        cover_.reset();
        property_changed(u"Cover");
    }
    if (!notice_.empty()) {
        notice_ = {};
        property_changed(u"Notice");
    }
    if (!source_) {
        state(MediaElementState::Closed);
        return;
    }
    // Set before the engine is built, so that a state the engine reports from its start follows
    // this one and is not overwritten by it.
    state(MediaElementState::Opening);
    auto streams = source_.try_as<IMediaStreamSource>();
    if (!streams) return;  // a source the engine cannot read: it stays opening
    playback_events events;
    events.opened = [this](MediaDescription const& description) {
        description_ = description;
        // Cover and tracks are read before the event is raised, so its handlers already find them
        // filled in.
        learn_cover();
        learn_tracks();
        raise(mediaOpened_);
    };
    events.ended = [this] { raise(mediaEnded_); };
    events.failed = [this](hstring const& message) { raise_media_failed(message); };
    events.state_changed = [this](MediaElementState value) { state(value); };
    events.notice = [this](hstring const& text) {
        notice_ = text;
        property_changed(u"Notice");
    };
    engine_ = std::make_unique<playback_engine>(streams, output_, std::move(events), autoPlay_, gain());
    // A new engine is taken to run at rate 1, deinterlacing, without even loudness or sound delay;
    // only settings that differ are passed on. The shape was reset above and needs no passing.
    if (rate_ != 1) engine_->rate(rate_);
    if (!deinterlace_) engine_->deinterlace(false);
    if (evenLoudness_) engine_->even_loudness(true);
    if (soundDelay_ != 0) engine_->sound_delay(soundDelay_);
}

void MediaElement::FillsArea(bool value) {
    set(shape_.fill, value, u"FillsArea");
    if (engine_) engine_->shape(shape_);
}

void MediaElement::PictureAspect(double value) {
    // The test is negated so that NaN also becomes 0, as do negative values and those of 100 or
    // more. A ratio of 1.78 is kept.
    if (!(value > 0 && value < 100)) value = 0;
    set(shape_.aspect, value, u"PictureAspect");
    if (engine_) engine_->shape(shape_);
}

void MediaElement::EvensLoudness(bool value) {
    set(evenLoudness_, value, u"EvensLoudness");
    if (engine_) engine_->even_loudness(evenLoudness_);
}

void MediaElement::SoundDelay(std::int64_t value) {
    set(soundDelay_, sync_offsets::bounded(value), u"SoundDelay");
    if (engine_) engine_->sound_delay(soundDelay_);
}

void MediaElement::SubtitleDelay(std::int64_t value) {
    set(subtitleDelay_, sync_offsets::bounded(value), u"SubtitleDelay");
    // Goes to the output's subtitles and not to the engine, so it takes effect with no engine too,
    // as when a new source sets it back to 0.
    if (output_) output_->subtitles()->shift(subtitleDelay_);
}

void MediaElement::IsDeinterlacing(bool value) {
    set(deinterlace_, value, u"IsDeinterlacing");
    if (engine_) engine_->deinterlace(deinterlace_);
}

void MediaElement::PlaybackRate(double value) {
    value = std::clamp(value, 0.5, 2.0);
    set(rate_, value, u"PlaybackRate");
    if (engine_) engine_->rate(rate_);
}

void MediaElement::forget_tracks() {
    // With nothing to forget, no change of Tracks is announced.
    if (audioTracks_.empty() && subtitleTracks_.empty() && audioTrack_ < 0 && subtitleTrack_ < 0) return;
    audioTracks_.clear();
    subtitleTracks_.clear();
    audioTrack_ = subtitleTrack_ = -1;
    property_changed(u"Tracks");
}

// What the source offers, asked once it opened; a source that cannot say offers no choice.
void MediaElement::learn_tracks() {
    auto tracks = source_.try_as<IMediaSourceTracks>();
    if (!tracks) return;
    auto list = [&](SampleKind kind, std::vector<TrackInfo>& into, std::int32_t& selected) {
        std::int32_t count = 0;
        // Count and selection are used only if both are known. The first call may have succeeded,
        // or selected may have been written, before the failure, so both are put back to "no
        // tracks".
        if (failed(tracks->GetTrackCount(kind, &count)) || failed(tracks->GetSelectedTrack(kind, &selected))) {
            (void)GetRestrictedErrorInfo();
            into.clear();
            selected = -1;
            return;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            TrackInfo info;
            if (failed(tracks->GetTrack(kind, i, &info))) {
                (void)GetRestrictedErrorInfo();
                // A track that cannot be read keeps an empty entry, so that positions in the list
                // stay equal to the source's indexes: dropping track 1 of 3 would put track 2 at
                // position 1.
                info = {};
            }
            into.push_back(std::move(info));
        }
    };
    // The entries are appended, which relies on forget_tracks() having emptied both lists when the
    // source was set.
    list(SampleKind::Audio, audioTracks_, audioTrack_);
    list(SampleKind::Subtitle, subtitleTracks_, subtitleTrack_);
    property_changed(u"Tracks");
}

// A source that cannot say has no cover, as one whose cover cannot be read.
void MediaElement::learn_cover() {
    auto covers = source_.try_as<IMediaSourceCover>();
    if (!covers) return;
    auto cover = std::make_shared<media_cover>();
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    hresult result = covers->GetCover(&cover->info, &data, &size);
    if (failed(result)) {
        (void)GetRestrictedErrorInfo();
        return;
    }
    // Only S_OK with bytes counts as a cover; another success code, such as S_FALSE, means there
    // is none.
    if (result != S_OK || !data || size == 0) return;
    // Copied, so the cover does not depend on how long the source keeps its buffer.
    cover->bytes.assign(data, data + size);
    cover_ = std::move(cover);
    property_changed(u"Cover");
}

void MediaElement::choose_track(SampleKind kind, std::int32_t index) {
    auto tracks = source_.try_as<IMediaSourceTracks>();
    // A reference to the member for this kind, so the assignment below updates the element itself.
    // Any kind other than Audio is treated as a subtitle.
    std::int32_t& selected = kind == SampleKind::Audio ? audioTrack_ : subtitleTrack_;
    if (!tracks || !engine_ || index == selected) return;
    // Throws if the source refuses, before anything here has changed: the old selection stays and
    // the engine is not told. The engine hears of the change only once the source has switched.
    check_hresult(tracks->SelectTrack(kind, index));
    selected = index;
    engine_->track_changed();
    property_changed(u"Tracks");
}

std::int32_t MediaElement::AddSubtitleFile(hstring const& path) {
    auto files = source_.try_as<IMediaSourceSubtitleFiles>();
    auto tracks = source_.try_as<IMediaSourceTracks>();
    if (!engine_ || !files || !tracks)
        throw hresult_illegal_method_call{
            hstring::from_utf8(foundation::translated("Subtitle files are added to a video that plays."))};
    std::int32_t index = -1;
    check_hresult(files->AddSubtitleFile(path, &index));
    TrackInfo info;
    if (failed(tracks->GetTrack(SampleKind::Subtitle, index, &info))) {
        (void)GetRestrictedErrorInfo();  // shown without its details, as any track that cannot say
        info = {};
    }
    subtitleTracks_.push_back(std::move(info));
    try {
        // Announces Tracks itself when it switches, so the change is raised separately only for a
        // throw. The new entry stays in the list either way.
        choose_track(SampleKind::Subtitle, index);
    } catch (...) {
        property_changed(u"Tracks");  // there is one more to choose from, though it is not shown
        throw;
    }
    return index;
}

void MediaElement::Play() {
    if (engine_) engine_->play();
}

void MediaElement::Pause() {
    if (engine_) engine_->pause();
}

void MediaElement::Stop() {
    requests_.push_back(request::stop);
    // An engine still opening is destroyed instead of stopped, and the state is set by hand.
    // Play() then does nothing until a source is set again.
    if (state_ == MediaElementState::Opening && engine_) {
        engine_.reset();  // closes the source, which ends its open
        state(MediaElementState::Closed);
        return;
    }
    if (engine_) engine_->stop();
}

std::int64_t MediaElement::Position() const noexcept { return engine_ ? engine_->position() : 0; }

void MediaElement::Position(std::int64_t value) {
    if (!engine_) return;
    engine_->seek(value);
    property_changed(u"Position");  // moved by hand: whoever shows it looks again
}

void MediaElement::Volume(double value) {
    value = std::clamp(value, 0.0, 1.0);
    set(volume_, value, u"Volume");
    if (engine_) engine_->volume(gain());
}

void MediaElement::IsMuted(bool value) {
    set(muted_, value, u"IsMuted");
    if (engine_) engine_->volume(gain());
}

playback_engine::statistics MediaElement::playback_counts() const noexcept {
    return engine_ ? engine_->counts() : playback_engine::statistics{};
}

void MediaElement::state(MediaElementState value) {
    // A repeated state is dropped, so handlers hear only of real changes. The new value is stored
    // before they run, and they can read it back.
    if (state_ == value) return;
    state_ = value;
    property_changed(u"CurrentState");
    raise(stateChanged_);
}

void MediaElement::raise(event<RoutedEventHandler>& which) {
    // Holds a reference for the length of the call, so a handler that lets go of the last other
    // one does not destroy the element while it is still raising the event.
    com_ptr<IInspectable> self{static_cast<IInspectable*>(this)};
    auto args = make<xaml::RoutedEventArgs>(self);
    which(self.get(), args.get());
}

void MediaElement::raise_media_failed(hstring const& errorMessage) {
    // A web page that did not play may still play in a browser: the dialog about it can offer that.
    if (auto pages = source_.try_as<IMediaSourceWebPage>()) {
        WebPageInfo page;
        hresult code = pages->GetWebPage(&page);
        // Remembered before the failure is raised, so a handler that shows the message can already
        // find the page.
        if (code == S_OK && !page.address.empty()) remember_unplayed_web_page(errorMessage, page.address);
        if (failed(code)) (void)GetRestrictedErrorInfo();  // not known: nothing to offer
    }
    engine_.reset();  // nothing plays after a failure; the source stays until the next one
    com_ptr<IInspectable> self{static_cast<IInspectable*>(this)};
    auto args = make<ExceptionRoutedEventArgs>(self, errorMessage);
    // Closed is announced first, so handlers of the failure see a state that agrees with it.
    state(MediaElementState::Closed);
    mediaFailed_(self.get(), args.get());
}

void register_markup_types() {
    static std::once_flag once;
    // Further calls, from whichever thread, return without registering the type again.
    std::call_once(once, [] {
        // What the markup may say of a media element.
        xaml::add_markup_type(u"MediaElement", MediaElement::iid, u"FrameworkElement", [](xaml::markup_type& type) {
            type.create = xaml::creator<MediaElement>();
            type.attributes["AutoPlay"] = xaml::bool_property<MediaElement>(&MediaElement::AutoPlay);
            type.attributes["AreTransportControlsEnabled"] =
                xaml::bool_property<MediaElement>(&MediaElement::AreTransportControlsEnabled);
        });
    });
}

}  // namespace platform::media
