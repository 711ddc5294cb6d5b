#pragma once

#include <memory>
#include <string>

#include "platform/media/media_output.h"

// Sound through SDL 2: a pull callback on SDL's audio thread copies from a ring buffer the engine
// fills, and counts what it copies, which is the clock of playback.
//
// Threads: the engine's thread opens, writes, asks for room, what is buffered and the delay, pauses
// and flushes (asking may close a device paused a while, and playing opens it again); the UI thread
// sets the volume, at any time; SDL's audio thread pulls; the sink closes once no other call runs.
namespace platform::desktop {

// A sink for SDL's device, or null when SDL has no device that opens (no sound card, or SDL's dummy
// driver asked for): the caller then plays without sound, at the pace of real time.
std::unique_ptr<media::audio_sink> open_sdl_audio_sink(media::AudioStreamInfo const& format, double gain,
                                                       media::AudioStreamInfo& granted);

// The name of the device sound plays to, to keep what belongs to it (how late it plays) by: SDL's
// name of the default device, else of the only one there is, else its driver's name; empty when no
// device opens. Any thread.
std::string sdl_sound_device_name();

}  // namespace platform::desktop
