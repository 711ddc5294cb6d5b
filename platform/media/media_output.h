#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/media_stream_source.h"
#include "platform/media/picture_queue.h"
#include "platform/media/subtitle_board.h"
#include "platform/media/time_source.h"

// Where a media element's playback goes: the window's area and sound device on the desktop, or
// recorders in tests. Whoever shows the element gives it its output; the playback engine feeds it
// from its own thread.
namespace platform::media {

// Plays interleaved float samples; it takes them from its buffer at its own pace (a sound device's
// callback, or a pacing thread), which is what the clock of playback follows. The playback thread
// calls everything but `volume`, which the UI thread calls at any time, and `close`, which the UI
// thread calls once the playback thread has ended. A sink guards what its own pace shares with them.
class audio_sink {
public:
    virtual ~audio_sink() = default;

    // Prepares to play samples of the source's format; answers the format it wants instead, or the same.
    virtual AudioStreamInfo open(AudioStreamInfo const& format) = 0;
    // How many more frames the buffer takes without waiting: its free space.
    virtual std::int32_t free_frames() = 0;
    virtual void write(float const* samples, std::int32_t frames) = 0;
    // Frames written and not yet taken by the device.
    virtual std::int32_t buffered_frames() = 0;
    // Microseconds from now until a frame written now is heard: what the buffer holds, what the
    // device holds and the device's own latency. Smooth between the device's pulls; still while paused.
    virtual std::int64_t delay() = 0;
    virtual void pause(bool paused) = 0;
    // Drops what is buffered.
    virtual void flush() = 0;
    virtual void volume(double gain) = 0;  // 0 silent, 1 as decoded
    virtual void close() = 0;
};

// Asked on the UI thread as playback starts, but for `preferred_size`, which the playback thread asks.
class media_output {
public:
    virtual ~media_output() = default;

    virtual std::unique_ptr<audio_sink> create_audio_sink() = 0;
    // The pictures to show, which whoever shows them takes from as the screen refreshes.
    virtual std::shared_ptr<picture_queue> pictures() = 0;
    // The pixel size pictures should have; 0 by 0 takes the media's display size. Any thread.
    virtual void preferred_size(std::int32_t& width, std::int32_t& height) = 0;
    virtual std::shared_ptr<time_source> time() { return steady_time(); }
    // Whether playback runs as fast as decoding allows instead of in real time (tests, benchmarks):
    // then its sink takes sound at once, holding none, and its pictures are taken as they are pushed.
    virtual bool fast() { return false; }
    // The subtitles to show over the pictures, with them.
    std::shared_ptr<subtitle_board> const& subtitles() const noexcept { return subtitles_; }

private:
    std::shared_ptr<subtitle_board> subtitles_ = std::make_shared<subtitle_board>();
};

// Plays to nowhere at the pace of real time: sound unheard, pictures taken as they are due and
// dropped. What an element plays through before anyone gave it an output.
std::shared_ptr<media_output> unseen_output();

}  // namespace platform::media
