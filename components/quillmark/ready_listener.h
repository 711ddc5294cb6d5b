#pragma once

#include <mutex>

#include "platform/media/media_stream_source.h"

namespace quillmark {

using platform::media::ISampleReadyListener;

// Who hears that a source's samples may be ready. The source and the callback it hands its pipeline
// share it, so the pipeline's threads tell it without reaching into the source, and it lives on for
// whichever of them goes last. Set on the source's caller's thread; told on the opening thread and
// the pipeline's threads. Once a set returned, the listener before it is not told any more.
class ready_listener {
public:
    void set(ISampleReadyListener* listener) noexcept {
        std::lock_guard lock{mutex_};
        listener_ = listener;
    }
    // Tells under the lock, the one callback in the component that does: the listener is not held,
    // and only the lock keeps a set from returning while the listener it replaced is being told. A
    // listener raises a signal and returns; it never calls back into the source.
    void tell() noexcept {
        std::lock_guard lock{mutex_};
        if (listener_) listener_->SampleReady();
    }

private:
    std::mutex mutex_;
    ISampleReadyListener* listener_ = nullptr;  // not held: its owner sets another before it goes
};

}  // namespace quillmark
