#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/media_stream_source.h"

// Where played media goes: the desktop's window and sound device, or counters in tests. The playback
// engine feeds them from its own thread.
namespace platform::media {

// Plays interleaved float samples; it pulls them from its buffer at its own pace (a sound device's
// callback, or a pacing thread) and so is the clock of playback.
class audio_sink {
public:
    virtual ~audio_sink() = default;

    // Prepares to play samples of the source's format; answers the format it wants instead, or the same.
    virtual AudioStreamInfo open(AudioStreamInfo const& format) = 0;
    // How many more frames the buffer takes without waiting.
    virtual std::int32_t room() = 0;
    virtual void write(float const* samples, std::int32_t frames) = 0;
    // Frames played since open or the last flush: the position of playback.
    virtual std::int64_t played_frames() = 0;
    // Frames written but not played yet.
    virtual std::int32_t buffered_frames() = 0;
    virtual void pause(bool paused) = 0;
    // Drops what is buffered and counts from zero again.
    virtual void flush() = 0;
    virtual void volume(double gain) = 0;  // 0 silent, 1 as decoded
    virtual void close() = 0;
};

// Shows decoded pictures.
class video_sink {
public:
    virtual ~video_sink() = default;

    // The pixel size pictures should have; 0 by 0 takes the media's display size.
    virtual void preferred_size(std::int32_t& width, std::int32_t& height) = 0;
    virtual void present(IMediaStreamSample& frame, SampleInfo const& info) = 0;
    // Nothing to show (stopped, or a new source).
    virtual void clear() = 0;
};

// Makes the sinks of a media element. Defined by the backend linked into the program.
class media_sinks {
public:
    virtual ~media_sinks() = default;
    virtual std::unique_ptr<audio_sink> create_audio_sink() = 0;
    virtual std::unique_ptr<video_sink> create_video_sink() = 0;
    // Whether playback runs as fast as decoding allows instead of in real time (tests, benchmarks).
    virtual bool fast() = 0;

    static media_sinks& get();
};

}  // namespace platform::media
