#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/media/media_output.h"
#include "platform/media/playback_pacing.h"
#include "platform/media/playback_phase.h"
#include "platform/media/stream_state.h"
#include "platform/media/subtitle_board.h"

namespace platform::media {

// What the engine tells its media element; every call arrives on the UI thread.
struct playback_events {
    std::function<void(MediaDescription const&)> opened;
    std::function<void()> ended;
    std::function<void(hstring const& message)> failed;
    std::function<void(MediaElementState)> state_changed;
    // What the source tells a person about the media while it plays on (see IMediaSourceNotices).
    std::function<void(hstring const& text)> notice;
};

// How pictures take the output's area: the media's own shape, or another one given as width over
// height; kept whole inside the area (bars beside or above it), or covering it all (its edges cut).
struct picture_shape {
    bool fill = false;
    double aspect = 0;  // 0: the media's own

    bool operator==(picture_shape const&) const = default;
};

// Plays one source into an output on a thread of its own, which never waits inside the source: it
// waits on one wake-up (a command, a sample ready, the queues wanting more, a time) and then runs
// its steps in order. Its clock is the time of the sound heard now, and the time source's own where
// there is no sound (none in the media, after its end, across a gap); pictures go to the output's
// queue with that clock. While everything still to come waits for data, playback is Buffering. The
// engine is driven from the UI thread; destroying it closes the source and joins its thread.
class playback_engine {
public:
    // How long playback may wait for data before it counts as buffering.
    static constexpr std::chrono::milliseconds buffering_patience{250};

    playback_engine(com_ptr<IMediaStreamSource> source, std::shared_ptr<media_output> output, playback_events events,
                    bool autoPlay, double gain);
    playback_engine(playback_engine const&) = delete;
    playback_engine& operator=(playback_engine const&) = delete;
    ~playback_engine();

    void play();
    void pause();
    // Back to the start, paused, with nothing shown.
    void stop();
    // To the position, precisely; while paused, the picture there is shown.
    void seek(std::int64_t positionMicroseconds);
    void volume(double gain);
    // How fast playback goes, 0.5 to 2; the sound keeps its pitch. Kept from where playback is.
    void rate(double speed);
    // Whether interlaced pictures are made whole, a picture per field. Kept from where playback is.
    void deinterlace(bool on);
    // Whether loud and quiet passages are evened out. Kept from where playback is.
    void even_loudness(bool on);
    // The pictures' shape in the area; those decoded from now on have it.
    void shape(picture_shape value);
    // How much later the sound is heard against the picture (negative: earlier), in microseconds of
    // real time. The sound plays on unbroken: the pictures and the position move against it.
    void sound_delay(std::int64_t microseconds);
    // The source plays another track from now on: what was read ahead is read again from where
    // playback is.
    void track_changed();

    // Any thread, as are the counts.
    std::int64_t position() const noexcept { return position_.load(std::memory_order_relaxed); }

    struct statistics {
        std::uint64_t framesShown = 0;
        std::uint64_t framesDropped = 0;
        std::int64_t audioFramesWritten = 0;
        // The instant of its time source the engine last caught up with: what it had to do by
        // then is done. Tests that move the time by hand wait for it.
        std::int64_t caughtUpTo = 0;
    };
    statistics counts() const noexcept;

private:
    // What wakes the thread; shared with the source's listener and the queue, which may call it late.
    struct wake_signal;
    // What the UI thread asks of the playback thread, which takes it at the top of each round.
    struct commands {
        bool playing = false;
        bool stop = false;
        std::optional<std::int64_t> seek;
        double rate = 1;
        bool deinterlace = true;
        bool even_loudness = false;
        picture_shape shape;
        std::int64_t sound_delay = 0;
        bool track_change = false;
    };

    // Changes the commands under the lock and wakes the thread to take them.
    void command(std::function<void(commands&)> const& change);

    // The thread: it waits for the media to open, then runs its rounds until the engine goes.
    void run();
    bool open(MediaDescription& description);
    void loop();

    // The steps of a round, in their order.
    // What was asked since the last round, once; none when the engine is going.
    std::optional<commands> take_commands();
    void follow_commands(commands const& asked, std::int64_t now);
    void follow_video_size(std::int64_t now);
    // Whether the streams are read this round: not at rest, nor paused when pacing says to rest.
    bool reads_now() const noexcept;
    // Feeds the outputs; `progressed` when something was passed on. False when a read failed.
    bool feed(std::int64_t now, bool& progressed);
    void finish_preroll(std::int64_t now);
    void follow_clock(std::int64_t now);
    void watch_for_buffering(std::int64_t now);
    bool reached_end(std::int64_t now);
    bool rest_at_end(std::int64_t now);
    void tell_position(std::int64_t now);
    std::int64_t next_wake(std::int64_t now, bool progressed);
    void wait_until(std::int64_t time);

    // What the commands do.
    void rest_stopped(std::int64_t now);
    void begin_seek(std::int64_t position, std::int64_t now);
    void playing_changed(std::int64_t now);
    bool take_output_format(OutputFormat const& format, std::function<void(commands&)> const& undo);
    void follow_rate(double speed, std::int64_t now);
    void follow_deinterlace(bool on, std::int64_t now);
    void follow_loudness(bool on, std::int64_t now);
    void follow_sound_delay(std::int64_t delay);
    // Whether the source plays a subtitle track now.
    bool subtitles_chosen();

    // Feeding the outputs from the source (in playback_feeding.cpp).
    bool feed_audio(std::int64_t now);
    bool write_audio(timed_sample const& sample, std::int64_t now);
    bool feed_video(std::int64_t now);
    bool feed_subtitles(std::int64_t now);
    // The stream's next sample read from the source: held, waiting or ended after, or still reading
    // when the sample could not be looked at; false when the read failed, which is told.
    bool read_next(stream_state& stream);
    // Reads until the stream holds a sample, waits or has ended; false when a read failed.
    bool hold_next(stream_state& stream);
    std::int64_t audio_buffered_time();
    // Where the next frame written to the sink is heard, in media time.
    std::int64_t audio_written_until(std::int64_t now);

    // What the outputs hold of a stream, for the buffering watch.
    bool output_dry(stream_state const& stream, std::int64_t now);
    bool output_fed(stream_state const& stream);

    // The clock.
    std::int64_t media_now(std::int64_t now) const noexcept { return reading_.at_time(now); }
    // Media time that passes in a time of the source at the playback speed, and the other way.
    std::int64_t media_span(std::int64_t real) const noexcept {
        return static_cast<std::int64_t>(static_cast<double>(real) * rate_);
    }
    std::int64_t real_span(std::int64_t media) const noexcept {
        return static_cast<std::int64_t>(static_cast<double>(media) / rate_);
    }
    // A sound delay in media time; as fast as decoding goes there is no clock to place sound on.
    std::int64_t sound_shift(std::int64_t delay) const noexcept {
        return pacing_.follows_clock() ? media_span(delay) : 0;
    }
    void start_clock(std::int64_t now);
    void stop_clock(std::int64_t now);

    // The phase, and what is told of it.
    void enter(playback_phase next);
    void trace_change(char const* what, char const* was, char const* now_is);
    // Tells the element its state, as derived from where playback is, when it changed.
    void report_state();
    void post(std::function<void()> work);
    void fail_with(hresult code);
    void fail_with_message(hstring const& message);
    void pass_on_notice();

    com_ptr<IMediaStreamSource> source_;
    com_ptr<IMediaSourceNotices> notices_;  // null when the source tells none
    com_ptr<IMediaSourceTracks> tracks_;    // null when the source has no tracks to choose
    std::shared_ptr<media_output> output_;
    playback_events events_;
    std::unique_ptr<audio_sink> audio_;
    std::shared_ptr<picture_queue> pictures_;
    std::shared_ptr<subtitle_board> subtitles_;
    std::shared_ptr<time_source> time_;
    playback_pacing const pacing_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<wake_signal> signal_;
    bool const traced_;  // the phases and statuses are logged

    commands commands_;  // under the signal's lock

    // Owned by the playback thread.
    MediaDescription description_;
    AudioStreamInfo audioFormat_;
    OutputFormat outputFormat_;                    // as last given to the source
    std::int32_t areaWidth_ = 0, areaHeight_ = 0;  // the area's size when last asked
    picture_shape shape_;                          // what the pictures were last sized for
    std::optional<std::int64_t> redrawAt_;         // paused and resized: the picture again, at the new size
    playback_phase phase_ = playback_phase::opening;
    bool playingNow_ = false;  // as the thread last took the command
    bool reported_ = false;    // a state was told since the media opened
    MediaElementState told_ = MediaElementState::Opening;
    clock_reading reading_;  // the clock
    std::int64_t prerollSince_ = 0;
    std::int64_t prerollPosition_ = 0;
    bool prerollTold_ = false;       // a preroll that lasted was told as buffering
    bool prerollBuffering_ = false;  // and nothing else was told since
    std::optional<std::int64_t> starvingSince_;
    double rate_ = 1;  // the playback speed the source was last asked for
    // The sound delay as last taken, in real time, and in media time at the playback speed: each
    // sound sample is placed that much later on the clock than its own time says.
    std::int64_t soundDelay_ = 0;
    std::int64_t soundShift_ = 0;
    // Sound holds a sample after a gap until its time comes near; pictures and subtitles hold one
    // while the queue or the board is at its capacity.
    struct {
        stream_state sound{SampleKind::Audio};
        stream_state pictures{SampleKind::Video};
        stream_state subtitles{SampleKind::Subtitle};
    } streams_;
    std::uint64_t pushes_ = 0;

    std::atomic<std::int64_t> position_{0};
    std::atomic<std::int64_t> audioFramesWritten_{0};
    std::atomic<std::int64_t> caughtUpTo_{0};
    std::shared_ptr<void> timeWatch_;
    std::thread thread_;
};

}  // namespace platform::media
