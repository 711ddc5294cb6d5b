#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/media/media_sinks.h"
#include "platform/media/stall_watch.h"

namespace platform::media {

enum class MediaElementState : std::int32_t { Closed = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4, Stopped = 5 };

// What the engine tells its media element; every call arrives on the UI thread.
struct playback_events {
    std::function<void(MediaDescription const&)> opened;
    std::function<void()> ended;
    std::function<void(hstring const& message)> failed;
    std::function<void(MediaElementState)> state_changed;
};

// Plays one source into a pair of sinks on a thread of its own: audio is the clock when there is
// audio, a monotonic clock otherwise; pictures are shown at their time and late ones dropped. While
// a read of the source keeps playback waiting it is Buffering, and again in its state when the read
// returned. The engine is driven from the UI thread; destroying it closes the source and joins its
// threads.
class playback_engine {
public:
    // How long a read may wait before playback counts as buffering: longer than the audio the
    // engine keeps queued ahead, so that what is heard has run out by then.
    static constexpr std::chrono::milliseconds buffering_patience{250};

    playback_engine(com_ptr<IMediaStreamSource> source, playback_events events, bool autoPlay, double gain);
    playback_engine(playback_engine const&) = delete;
    playback_engine& operator=(playback_engine const&) = delete;
    ~playback_engine();

    void play();
    void pause();
    // Back to the start, paused.
    void stop();
    void seek(std::int64_t positionMicroseconds);
    void volume(double gain);

    std::int64_t position() const noexcept { return position_.load(std::memory_order_relaxed); }

    struct statistics {
        std::uint64_t framesShown = 0;
        std::uint64_t framesDropped = 0;
        std::int64_t audioFramesWritten = 0;
    };
    statistics counts() const noexcept;

private:
    enum class command { none, play, pause, stop };

    void run();
    bool prepare(MediaDescription& description);
    void play_loop(MediaDescription const& description);
    std::int64_t clock() const;
    void restart_clock(std::int64_t at);
    void set_state(MediaElementState state);
    void post_state(MediaElementState state);
    // The source's next sample, watched for stalls.
    hresult read_sample(SampleKind kind, IMediaStreamSample** sample);
    void post(std::function<void()> work);
    void fail_with(hresult code);
    // Asks the video sink for its size again and, when it changed, the source for pictures that fit it.
    void follow_video_size(VideoStreamInfo const& video);

    com_ptr<IMediaStreamSource> source_;
    playback_events events_;
    std::unique_ptr<audio_sink> audio_;
    std::unique_ptr<video_sink> video_;
    bool fast_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool playing_;
    bool stop_requested_ = false;
    std::optional<std::int64_t> seek_request_;

    // Owned by the playback thread.
    AudioStreamInfo audioFormat_;
    OutputFormat outputFormat_;                    // as last given to the source
    std::int32_t areaWidth_ = 0, areaHeight_ = 0;  // the video sink's size when last asked
    std::int64_t audioBase_ = 0;  // time of the first audio frame since the clock restarted
    bool audioBaseKnown_ = false;
    std::int64_t clockBase_ = 0;  // without audio: the position when the clock last started
    std::chrono::steady_clock::time_point clockStart_{};
    bool clockRunning_ = false;
    MediaElementState state_ = MediaElementState::Closed;  // as last set, not counting buffering

    std::atomic<std::int64_t> position_{0};
    std::atomic<std::uint64_t> framesShown_{0};
    std::atomic<std::uint64_t> framesDropped_{0};
    std::atomic<std::int64_t> audioFramesWritten_{0};

    // After what its notices use, so that its thread is joined before they go.
    stall_watch stalls_{buffering_patience, [this] { post_state(MediaElementState::Buffering); }};
    std::thread thread_;
};

}  // namespace platform::media
