/*
 * Carries out the playback choices on a media element and returns the words the screen shows for
 * them. The cycling and toggling functions for tracks work out an index and pass it to
 * choose_audio or choose_subtitles, where the range check, the switch and the wording happen. The
 * other toggles set a property, read it back and hand the value to a text function, which can also
 * be called alone. An empty string means there is nothing to say. Apart from the caller's `last`,
 * all state lives in the element.
 */
#include "platform/desktop/chrome/playback_actions.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop/chrome/track_labels.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// The element refuses only a track it does not have: nothing is chosen then.
bool chosen(media::MediaElement& element, media::SampleKind kind, int index) {
    // Turns a refusal into false, so callers can return an empty text; exceptions of other types
    // still pass through.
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
    // The negative test comes first: cast to size_t, -1 would become a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return {};
    if (!chosen(element, media::SampleKind::Audio, index)) return {};
    return foundation::translated_with("Audio: %s", {track_label(tracks[static_cast<std::size_t>(index)], index)});
}

std::string choose_subtitles(media::MediaElement& element, int index) {
    auto const& tracks = element.SubtitleTracks();
    // The size is cast to int so that -1 compares as a signed number; against a size_t it would
    // convert to a huge value and count as out of range.
    if (index < -1 || index >= static_cast<int>(tracks.size())) return {};
    if (!chosen(element, media::SampleKind::Subtitle, index)) return {};
    // Off has to return here, before the index is used as a subscript.
    if (index < 0) return foundation::translated("Subtitles: Off");
    return foundation::translated_with("Subtitles: %s", {track_label(tracks[static_cast<std::size_t>(index)], index)});
}

std::string cycle_audio(media::MediaElement& element) {
    auto count = static_cast<int>(element.AudioTracks().size());
    // With fewer than two tracks there is nothing to switch: a single track is only named, with
    // the element left alone, and no track gives an empty text.
    if (count < 2)
        return count == 1 ? foundation::translated_with("Audio: %s", {track_label(element.AudioTracks().front(), 0)})
                          : std::string{};
    // The remainder wraps the last track to the first: with 3 tracks, index 2 gives 3 % 3 = 0.
    return choose_audio(element, (element.AudioTrackIndex() + 1) % count);
}

std::string cycle_subtitles(media::MediaElement& element) {
    auto count = static_cast<int>(element.SubtitleTracks().size());
    if (count == 0) return foundation::translated("No subtitles");
    int next = element.SubtitleTrackIndex() + 1;
    // Off sits between the last track and the first. With 2 tracks the order is 0, 1, -1, 0: from
    // 1, next is 2, which is past the end and becomes -1, and from -1 it is 0.
    return choose_subtitles(element, next >= count ? -1 : next);
}

std::string cycle_subtitles_back(media::MediaElement& element) {
    auto count = static_cast<int>(element.SubtitleTracks().size());
    if (count == 0) return foundation::translated("No subtitles");
    int shown = element.SubtitleTrackIndex();
    // From track 0, shown - 1 is already -1, which means off; only a start from off needs its own
    // case, and with 3 tracks that gives 2.
    return choose_subtitles(element, shown < 0 ? count - 1 : shown - 1);
}

std::string toggle_subtitles(media::MediaElement& element, int& last) {
    auto count = static_cast<int>(element.SubtitleTracks().size());
    if (count == 0) return foundation::translated("No subtitles");
    int shown = element.SubtitleTrackIndex();
    if (shown >= 0) {
        // Remembered before the switch, since afterwards the element no longer tells which track
        // was shown.
        last = shown;
        return choose_subtitles(element, -1);
    }
    // `last` may be -1 or come from media with more tracks, so it is checked against this count: a
    // remembered 4 with 3 tracks falls back to track 0.
    return choose_subtitles(element, last >= 0 && last < count ? last : 0);
}

std::string toggle_deinterlacing(media::MediaElement& element) {
    if (!element.description().hasVideo) return {};
    element.IsDeinterlacing(!element.IsDeinterlacing());
    // The element is asked again after the change, so the text tells the state it really holds.
    return deinterlacing_text(element.IsDeinterlacing(), element.description());
}

std::string toggle_loudness(media::MediaElement& element) {
    element.EvensLoudness(!element.EvensLoudness());
    return loudness_text(element.EvensLoudness());
}

std::string loudness_text(bool on) {
    return on ? foundation::translated("Even out loudness: on") : foundation::translated("Even out loudness: off");
}

std::string toggle_fill(media::MediaElement& element) {
    if (!element.description().hasVideo) return {};
    element.FillsArea(!element.FillsArea());
    return fill_text(element.FillsArea());
}

std::string fill_text(bool on) {
    return on ? foundation::translated("Fill the window: on") : foundation::translated("Fill the window: off");
}

std::size_t aspect_index(double ratio) {
    // The ratios are compared with a small tolerance because they are floating-point numbers such
    // as 16.0 / 9. A ratio that is not in the table counts as entry 0, "Original".
    for (std::size_t i = 0; i < std::size(picture_aspects); ++i)
        if (std::abs(picture_aspects[i].ratio - ratio) < 1e-6) return i;
    return 0;
}

std::string next_aspect(media::MediaElement& element) {
    if (!element.description().hasVideo) return {};
    // Steps through the table and wraps: from 2.35, index 3 of 4, (3 + 1) % 4 = 0 sets ratio 0,
    // the media's own. A ratio outside the table counts as index 0, so the next one is 16:9.
    element.PictureAspect(picture_aspects[(aspect_index(element.PictureAspect()) + 1) % std::size(picture_aspects)].ratio);
    return aspect_text(element.PictureAspect());
}

std::string aspect_text(double ratio) {
    return foundation::translated_with("Aspect ratio: %s",
                                       {foundation::translated(picture_aspects[aspect_index(ratio)].title)});
}

std::string deinterlacing_text(bool on, media::MediaDescription const& media) {
    if (!media.hasVideo) return {};
    // The choice stands for interlaced media to come; this one it leaves as it is.
    if (media.video.scan == media::VideoScan::Progressive)
        return on ? foundation::translated("Deinterlacing: on (the video is progressive)")
                  : foundation::translated("Deinterlacing: off (the video is progressive)");
    return on ? foundation::translated("Deinterlacing: on") : foundation::translated("Deinterlacing: off");
}

namespace {

// Tenths of a second, with the language's decimal sign (the locale's, as printf writes it).
std::string seconds_text(std::int64_t microseconds) {
    char text[32];
    // The sign is dropped because the callers' wording says later or earlier: -300000 gives "0.3".
    double seconds = static_cast<double>(microseconds < 0 ? -microseconds : microseconds) / 1e6;
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

std::string sound_delay_text(std::int64_t microseconds) {
    if (microseconds > 0)
        return foundation::translated_with("Sound %s s later than the picture", {seconds_text(microseconds)});
    if (microseconds < 0)
        return foundation::translated_with("Sound %s s earlier than the picture", {seconds_text(microseconds)});
    return foundation::translated("Sound in time with the picture");
}

std::string subtitle_delay_text(std::int64_t microseconds) {
    if (microseconds > 0) return foundation::translated_with("Subtitles %s s later", {seconds_text(microseconds)});
    if (microseconds < 0) return foundation::translated_with("Subtitles %s s earlier", {seconds_text(microseconds)});
    return foundation::translated("Subtitles in time");
}

std::string clock_text(std::int64_t microseconds) {
    // Negative times are raised to 0 first, then the division drops the part of a second, so 59.9
    // s shows as 0:59.
    long long seconds = std::max<std::int64_t>(microseconds, 0) / 1000000;
    char text[32];
    // For 3725 s the parts are 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60 = 5, shown as
    // 1:02:05. Below an hour the minutes need no remainder.
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace platform::desktop
