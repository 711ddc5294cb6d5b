#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "components/quillmark/convert/sample.h"
#include "components/quillmark/open/media_input.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

using platform::media::IPreviewReadyListener;
using platform::media::PreviewInfo;

// Makes previews of a media's moments on a demuxer and a decoder of its own, over key frames only,
// on one thread that runs at the lowest priority the system has (SCHED_IDLE): it takes only time
// the cores would otherwise spend idle, so what plays never waits for it. The media is opened again
// on the first request (a file by its path, an address as it was opened), and only the latest
// moment asked for is made; those made are kept, a bounded number of them.
//
// Going away never waits for that thread: starved as it may be while the cores are busy, it could
// take seconds to finish the picture it decodes. It is told to stop and left to end by itself,
// holding what it works on; the module is never unloaded while the process runs.
class preview_maker {
public:
    // `request` names the media as the playing source opened it; `duration` is its length.
    preview_maker(open_request request, std::int64_t duration);
    preview_maker(preview_maker const&) = delete;
    preview_maker& operator=(preview_maker const&) = delete;
    ~preview_maker();

    enum class answer { ready, pending, none };
    // The preview for `position` at most `most_width` x `most_height`: ready, with its picture;
    // pending (the listener hears when to ask again); or none (the media could not be opened again,
    // or nothing decodes at that moment).
    answer get(std::int64_t position, int most_width, int most_height, PreviewInfo& info,
               com_ptr<media_sample>& picture);
    void set_listener(IPreviewReadyListener* listener) noexcept;

    // How many previews are kept; the oldest made goes first.
    static constexpr std::size_t kept = 96;
    // Moments this close together share a preview: key frames lie further apart than this in most media.
    static constexpr std::int64_t shared_within = 1'000'000;

private:
    struct state;
    class decoder;
    static void run(std::shared_ptr<state> work) noexcept;

    std::shared_ptr<state> const state_;
    std::thread worker_;  // started by the first request
};

}  // namespace quillmark
