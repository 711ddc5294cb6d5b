#include "platform/desktop/chrome/playback_actions.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/desktop/chrome/track_labels.h"

namespace platform::desktop {

void toggle_play(media::MediaElement& element) {
    // Buffering is playing that waits for data: the toggle pauses it.
    auto state = element.CurrentState();
    if (state == media::MediaElementState::Playing || state == media::MediaElementState::Buffering)
        element.Pause();
    else
        element.Play();
}

void seek_by(media::MediaElement& element, std::int64_t microseconds) {
    seek_to(element, element.Position() + microseconds);
}

void seek_to(media::MediaElement& element, std::int64_t microseconds) {
    std::int64_t end = std::max<std::int64_t>(element.NaturalDuration(), 0);
    element.Position(std::clamp<std::int64_t>(microseconds, 0, end));
}

void volume_by(media::MediaElement& element, double step) {
    element.Volume(std::clamp(element.Volume() + step, 0.0, 1.0));
}

void toggle_mute(media::MediaElement& element) { element.IsMuted(!element.IsMuted()); }

void speed_by(media::MediaElement& element, int steps) {
    auto const* begin = std::begin(playback_speeds);
    auto const* end = std::end(playback_speeds);
    // From the speed offered nearest to the one playing.
    auto const* at = std::min_element(begin, end, [&](double a, double b) {
        return std::abs(a - element.PlaybackRate()) < std::abs(b - element.PlaybackRate());
    });
    std::ptrdiff_t index = std::clamp<std::ptrdiff_t>((at - begin) + steps, 0, (end - begin) - 1);
    element.PlaybackRate(playback_speeds[index]);
}

namespace {

// The element refuses only a track it does not have: nothing is chosen then.
bool chosen(media::MediaElement& element, media::SampleKind kind, int index) {
    try {
        if (kind == media::SampleKind::Audio)
            element.AudioTrackIndex(index);
        else
            element.SubtitleTrackIndex(index);
        return true;
    } catch (foundation::hresult_error const& error) {
        g_warning("The track was not chosen: %s", error.message().to_utf8().c_str());
        return false;
    }
}

}  // namespace

std::string choose_audio(media::MediaElement& element, int index) {
    auto const& tracks = element.AudioTracks();
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return {};
    if (!chosen(element, media::SampleKind::Audio, index)) return {};
    return "Audio: " + track_label(tracks[static_cast<std::size_t>(index)], index);
}

std::string choose_subtitles(media::MediaElement& element, int index) {
    auto const& tracks = element.SubtitleTracks();
    if (index < -1 || index >= static_cast<int>(tracks.size())) return {};
    if (!chosen(element, media::SampleKind::Subtitle, index)) return {};
    if (index < 0) return "Subtitles: Off";
    return "Subtitles: " + track_label(tracks[static_cast<std::size_t>(index)], index);
}

std::string cycle_audio(media::MediaElement& element) {
    auto count = static_cast<int>(element.AudioTracks().size());
    if (count < 2) return count == 1 ? "Audio: " + track_label(element.AudioTracks().front(), 0) : std::string{};
    return choose_audio(element, (element.AudioTrackIndex() + 1) % count);
}

std::string cycle_subtitles(media::MediaElement& element) {
    auto count = static_cast<int>(element.SubtitleTracks().size());
    if (count == 0) return "No subtitles";
    int next = element.SubtitleTrackIndex() + 1;
    return choose_subtitles(element, next >= count ? -1 : next);
}

std::string toggle_subtitles(media::MediaElement& element, int& last) {
    auto count = static_cast<int>(element.SubtitleTracks().size());
    if (count == 0) return "No subtitles";
    int shown = element.SubtitleTrackIndex();
    if (shown >= 0) {
        last = shown;
        return choose_subtitles(element, -1);
    }
    return choose_subtitles(element, last >= 0 && last < count ? last : 0);
}

std::string clock_text(std::int64_t microseconds) {
    long long seconds = std::max<std::int64_t>(microseconds, 0) / 1000000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace platform::desktop
