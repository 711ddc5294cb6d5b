#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/media/picture_queue.h"

namespace platform::media {

// Where the playback thread is with one stream of the source (sound, pictures or subtitles).
enum class stream_status {
    reading,  // the next sample is read once the output takes more
    waiting,  // the last read found none ready: the source wakes the thread when one is
    held,     // a sample was read and waits for the output to take it, or for its time
    ended,    // the source has no more until a seek
};

constexpr char const* to_string(stream_status status) noexcept {
    switch (status) {
        case stream_status::reading: return "reading";
        case stream_status::waiting: return "waiting";
        case stream_status::held: return "held";
        case stream_status::ended: return "ended";
    }
    return "?";
}

// One stream as the playback thread follows it. Owned by the playback thread.
struct stream_state {
    explicit stream_state(SampleKind of) : kind{of} {}

    SampleKind const kind;
    bool on = false;                                // the media has it (for subtitles: a track is chosen)
    stream_status status = stream_status::reading;  // changed through to()
    std::optional<timed_sample> held;               // there while the status is `held`
    bool passed_on = false;                         // some of it was written or pushed since the start or the last seek
    std::int64_t end = 0;                           // media time at the end of what was passed on

    // Told of each change of status, with the one before; empty unless someone traces.
    std::function<void(stream_state const&, stream_status was)> changed;

    char const* name() const noexcept {
        return kind == SampleKind::Audio ? "sound" : kind == SampleKind::Video ? "pictures" : "subtitles";
    }
    bool is(stream_status value) const noexcept { return status == value; }
    void to(stream_status next) {
        if (next == status) return;
        stream_status was = status;
        status = next;
        if (changed) changed(*this, was);
    }
    // The media has it and the source has more of it.
    bool to_come() const noexcept { return on && status != stream_status::ended; }
    // Lets the held sample go, passed on or dropped: the next is to be read.
    void release() {
        held.reset();
        to(stream_status::reading);
    }
    timed_sample take() {
        timed_sample sample = std::move(*held);
        release();
        return sample;
    }
    // From a new position: nothing held, nothing passed on.
    void restart(std::int64_t position) {
        held.reset();
        to(stream_status::reading);
        passed_on = false;
        end = position;
    }
};

}  // namespace platform::media
