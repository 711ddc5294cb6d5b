/*
 * Turns user actions into calls on the element and keeps no state of its own: relative steps start
 * from what the element reports at that moment.
 */
#include "platform/desktop/media_actions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
    // The sum may fall outside the media; seek_to brings it back.
    seek_to(element, element.Position() + microseconds);
}

void seek_to(media::MediaElement& element, std::int64_t microseconds) {
    // std::clamp needs a low bound no higher than the high one, so a negative duration counts as
    // 0, and every seek then lands on 0.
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
        // On a tie the earlier, slower speed wins: 1.125 counts as 1.
        return std::abs(a - element.PlaybackRate()) < std::abs(b - element.PlaybackRate());
    });
    // From 1.25 (index 3) two steps reach index 5, speed 2; a third stays there.
    std::ptrdiff_t index = std::clamp<std::ptrdiff_t>((at - begin) + steps, 0, (end - begin) - 1);
    element.PlaybackRate(playback_speeds[index]);
}

void speed_nearest(media::MediaElement& element, double rate) {
    // Every comparison with NaN is false, so min_element would settle on the first speed, 0.5.
    if (std::isnan(rate)) return;
    auto const* nearest = std::min_element(std::begin(playback_speeds), std::end(playback_speeds),
                                           [&](double a, double b) { return std::abs(a - rate) < std::abs(b - rate); });
    element.PlaybackRate(*nearest);
}

}  // namespace platform::desktop
