#include "platform/media/playback_engine.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "platform/foundation/translation.h"
#include "platform/media/playback_timing.h"
#include "platform/media/trace.h"

namespace platform::media {

namespace {

using namespace playback_timing;

hresult_error error_for(hresult code) { return hresult_error{code, GetRestrictedErrorInfo()}; }

// The largest picture of the media's display shape (aspect ratio and rotation applied), or of the
// shape asked, inside the sink's area; when filling, the smallest one that covers it. 0 by 0, the
// display size itself, when the sink gives no area.
void fit_picture(VideoStreamInfo const& video, picture_shape const& shape, std::int32_t areaWidth,
                 std::int32_t areaHeight, std::int32_t& width, std::int32_t& height) {
    // A picture that fills a very narrow area stays of a size a decoder makes.
    constexpr std::int32_t largest_side = 8192;
    width = height = 0;
    if (areaWidth <= 0 || areaHeight <= 0 || video.width <= 0 || video.height <= 0) return;
    double shownWidth = video.width, shownHeight = video.height;
    if (video.aspectNumerator > 0 && video.aspectDenominator > 0)
        shownWidth = shownWidth * video.aspectNumerator / video.aspectDenominator;
    if (video.rotation == 90 || video.rotation == 270) std::swap(shownWidth, shownHeight);
    if (shape.aspect > 0) shownWidth = shownHeight * shape.aspect;
    double across = areaWidth / shownWidth, down = areaHeight / shownHeight;
    double scale = shape.fill ? std::max(across, down) : std::min(across, down);
    width = std::clamp(static_cast<std::int32_t>(shownWidth * scale + 0.5), 1,
                       shape.fill ? std::max(areaWidth, largest_side) : areaWidth);
    height = std::clamp(static_cast<std::int32_t>(shownHeight * scale + 0.5), 1,
                        shape.fill ? std::max(areaHeight, largest_side) : areaHeight);
    // Covering means at least the area, whatever the rounding.
    if (shape.fill) {
        width = std::max(width, std::min(areaWidth, largest_side));
        height = std::max(height, std::min(areaHeight, largest_side));
    }
}

}  // namespace

struct playback_engine::wake_signal final : ISampleReadyListener {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
    bool quit = false;

    void raise() {
        {
            std::lock_guard lock{mutex};
            woken = true;
        }
        wake.notify_all();
    }
    void SampleReady() noexcept override { raise(); }
};

playback_engine::playback_engine(com_ptr<IMediaStreamSource> source, std::shared_ptr<media_output> output,
                                 playback_events events, bool autoPlay, double gain)
    : source_{std::move(source)},
      notices_{source_.try_as<IMediaSourceNotices>()},
      tracks_{source_.try_as<IMediaSourceTracks>()},
      output_{output ? std::move(output) : unseen_output()},
      events_{std::move(events)},
      audio_{output_->create_audio_sink()},
      pictures_{output_->pictures()},
      subtitles_{output_->subtitles()},
      time_{output_->time()},
      pacing_{output_->fast()},
      signal_{std::make_shared<wake_signal>()},
      traced_{trace::on(trace::kind::engine)} {
    commands_.playing = autoPlay;
    if (traced_) {
        for (stream_state* stream : {&streams_.sound, &streams_.pictures, &streams_.subtitles})
            stream->changed = [this](stream_state const& changed, stream_status was) {
                trace_change(changed.name(), to_string(was), to_string(changed.status));
            };
    }
    audio_->volume(gain);
    pictures_->flush(true);
    pictures_->on_taken([signal = signal_] { signal->raise(); });
    timeWatch_ = time_->watch([signal = signal_] { signal->raise(); });
    check_hresult(source_->SetSampleReadyListener(signal_.get()));
    thread_ = std::thread{[this] { run(); }};
}

playback_engine::~playback_engine() {
    alive_->store(false);
    {
        std::lock_guard lock{signal_->mutex};
        signal_->quit = true;
    }
    signal_->wake.notify_all();
    source_->SetSampleReadyListener(nullptr);
    source_->Close();
    thread_.join();
    timeWatch_.reset();
    pictures_->on_taken(nullptr);
    audio_->close();
    pictures_->clear();
    subtitles_->clear();
}

void playback_engine::play() {
    command([](commands& c) { c.playing = true; });
}

void playback_engine::pause() {
    command([](commands& c) { c.playing = false; });
}

void playback_engine::stop() {
    command([](commands& c) {
        c.playing = false;
        c.stop = true;
        c.seek.reset();
    });
}

void playback_engine::seek(std::int64_t positionMicroseconds) {
    command([positionMicroseconds](commands& c) { c.seek = std::max<std::int64_t>(0, positionMicroseconds); });
}

void playback_engine::volume(double gain) { audio_->volume(std::clamp(gain, 0.0, 1.0)); }

void playback_engine::rate(double speed) {
    command([speed](commands& c) { c.rate = std::clamp(speed, 0.5, 2.0); });
}

void playback_engine::deinterlace(bool on) {
    command([on](commands& c) { c.deinterlace = on; });
}

void playback_engine::even_loudness(bool on) {
    command([on](commands& c) { c.even_loudness = on; });
}

void playback_engine::shape(picture_shape value) {
    command([value](commands& c) { c.shape = value; });
}

void playback_engine::sound_delay(std::int64_t microseconds) {
    command([microseconds](commands& c) { c.sound_delay = microseconds; });
}

void playback_engine::track_changed() {
    command([](commands& c) { c.track_change = true; });
}

void playback_engine::command(std::function<void(commands&)> const& change) {
    {
        std::lock_guard lock{signal_->mutex};
        change(commands_);
        signal_->woken = true;
    }
    signal_->wake.notify_all();
}

playback_engine::statistics playback_engine::counts() const noexcept {
    return {pictures_->shown(), pictures_->dropped(), audioFramesWritten_.load(), caughtUpTo_.load()};
}

void playback_engine::post(std::function<void()> work) {
    ui_dispatcher::main().post([alive = alive_, work = std::move(work)] {
        if (alive->load()) work();
    });
}

// The posted work holds its own copy of the callback: a callback may end the engine while it runs.
void playback_engine::report_state() {
    MediaElementState state = element_state(phase_, playingNow_, prerollBuffering_);
    if (reported_ && told_ == state) return;
    reported_ = true;
    told_ = state;
    if (events_.state_changed) post([callback = events_.state_changed, state] { callback(state); });
}

void playback_engine::fail_with(hresult code) { fail_with_message(error_for(code).message()); }

void playback_engine::fail_with_message(hstring const& message) {
    if (events_.failed) post([callback = events_.failed, message] { callback(message); });
}

void playback_engine::pass_on_notice() {
    if (!notices_) return;
    hstring text;
    hresult result = notices_->TakeNotice(&text);
    if (failed(result)) {
        (void)GetRestrictedErrorInfo();  // a notice is a nicety: playback goes on without it
        return;
    }
    if (result == S_OK && events_.notice) post([callback = events_.notice, text] { callback(text); });
}

void playback_engine::wait_until(std::int64_t time) {
    std::unique_lock lock{signal_->mutex};
    signal_->wake.wait_until(lock, time_->deadline_for(time), [&] { return signal_->woken || signal_->quit; });
    signal_->woken = false;
}

void playback_engine::run() {
    if (!open(description_)) return;
    if (events_.opened) post([callback = events_.opened, description = description_] { callback(description); });
    std::int64_t now = time_->now();
    enter(playback_phase::prerolling);
    prerollSince_ = now;
    reading_ = {0, now, false, rate_};
    loop();
}

// Waits for the source to have opened its media, then tells it the formats the output wants.
bool playback_engine::open(MediaDescription& description) {
    for (;;) {
        {
            std::lock_guard lock{signal_->mutex};
            if (signal_->quit) return false;
        }
        hresult result = source_->GetDescription(&description);
        if (result == E_PENDING) {
            wait_until(time_->now() + longest_sleep);
            continue;
        }
        if (failed(result)) {
            fail_with(result);
            return false;
        }
        break;
    }
    if (description.hasVideo) {
        output_->preferred_size(areaWidth_, areaHeight_);
        {
            std::lock_guard lock{signal_->mutex};
            shape_ = commands_.shape;
        }
        fit_picture(description.video, shape_, areaWidth_, areaHeight_, outputFormat_.videoWidth,
                    outputFormat_.videoHeight);
    }
    if (description.hasAudio) {
        audioFormat_ = audio_->open(description.audio);
        audio_->pause(true);
        outputFormat_.audioSampleRate = audioFormat_.sampleRate;
        outputFormat_.audioChannels = audioFormat_.channels;
    }
    {
        std::lock_guard lock{signal_->mutex};
        rate_ = commands_.rate;
        outputFormat_.deinterlace = commands_.deinterlace;
        outputFormat_.evenLoudness = commands_.even_loudness;
        soundDelay_ = commands_.sound_delay;
        soundShift_ = sound_shift(soundDelay_);
    }
    outputFormat_.playbackRate = rate_;
    streams_.sound.on = description.hasAudio;
    streams_.pictures.on = description.hasVideo;
    streams_.subtitles.on = subtitles_chosen();
    hresult result = source_->SetOutputFormat(outputFormat_);
    if (failed(result)) {
        fail_with(result);
        return false;
    }
    return true;
}

// Each round is a list of steps in order; then the thread sleeps until something falls due or
// something wakes it.
void playback_engine::loop() {
    for (;;) {
        std::optional<commands> asked = take_commands();
        if (!asked) return;  // the engine is going
        std::int64_t now = time_->now();
        follow_commands(*asked, now);
        follow_video_size(now);
        bool progressed = false;
        if (reads_now()) {
            if (!feed(now, progressed)) return;  // a read failed, which was told
            if (phase_ == playback_phase::prerolling) finish_preroll(now);
            follow_clock(now);
            watch_for_buffering(now);
            if (reached_end(now)) {
                if (!rest_at_end(now)) return;  // nothing played, which was told
                caughtUpTo_.store(now);
                continue;
            }
        }
        tell_position(now);
        std::int64_t wake = next_wake(now, progressed);
        caughtUpTo_.store(now);
        if (wake > now) wait_until(wake);
    }
}

// What was asked since the last round, once; none when the engine is going.
std::optional<playback_engine::commands> playback_engine::take_commands() {
    std::lock_guard lock{signal_->mutex};
    if (signal_->quit) return std::nullopt;
    commands asked = commands_;
    commands_.seek.reset();
    commands_.stop = commands_.track_change = false;
    return asked;
}

void playback_engine::follow_commands(commands const& asked, std::int64_t now) {
    if (asked.rate != rate_) follow_rate(asked.rate, now);
    if (asked.deinterlace != outputFormat_.deinterlace) follow_deinterlace(asked.deinterlace, now);
    if (asked.even_loudness != outputFormat_.evenLoudness) follow_loudness(asked.even_loudness, now);
    if (!(asked.shape == shape_)) {
        shape_ = asked.shape;
        areaWidth_ = areaHeight_ = -1;  // the pictures' size is worked out again
    }
    if (asked.sound_delay != soundDelay_) follow_sound_delay(asked.sound_delay);
    std::optional<std::int64_t> seekTo = asked.seek;
    if (asked.track_change) {
        streams_.subtitles.on = subtitles_chosen();
        // What was read ahead came from the old track: read again from here, unless a seek goes elsewhere.
        if (!seekTo && !at_rest(phase_)) seekTo = media_now(now);
    }
    if (asked.stop) rest_stopped(now);
    if (seekTo) begin_seek(*seekTo, now);
    if (asked.playing != playingNow_) {
        playingNow_ = asked.playing;
        if (playingNow_ && at_rest(phase_)) begin_seek(0, now);
        playing_changed(now);
    }
}

// Nothing shown and nothing heard until play starts from the beginning again.
void playback_engine::rest_stopped(std::int64_t now) {
    audio_->flush();
    pictures_->clear();
    subtitles_->clear();
    stop_clock(now);
    reading_ = {0, now, false, rate_};
    enter(playback_phase::stopped);
    playingNow_ = false;
    report_state();
}

bool playback_engine::reads_now() const noexcept {
    if (at_rest(phase_)) return false;
    return !(pacing_.rests_while_paused() && !playingNow_ && phase_ == playback_phase::playing);
}

bool playback_engine::feed(std::int64_t now, bool& progressed) {
    std::int64_t heard = audioFramesWritten_.load();
    std::uint64_t shown = pushes_;
    if (!feed_audio(now) || !feed_video(now) || !feed_subtitles(now)) return false;
    progressed = pushes_ != shown || audioFramesWritten_.load() != heard;
    return true;
}

// At the end playback rests paused at the start. Media that ends before anything came of it did not
// play: it fails instead, and nobody is told of a normal end (false).
bool playback_engine::rest_at_end(std::int64_t now) {
    if (audioFramesWritten_.load() == 0 && pushes_ == 0 && pictures_->dropped() == 0) {
        fail_with_message(
            hstring::from_utf8(foundation::translated("The media ended before anything in it could be played.")));
        return false;
    }
    {
        std::lock_guard lock{signal_->mutex};
        commands_.playing = false;
    }
    playingNow_ = false;
    stop_clock(now);
    enter(playback_phase::ended);
    reading_ = {0, now, false, rate_};
    position_.store(0);
    subtitles_->clear();
    report_state();
    if (events_.ended) post([callback = events_.ended] { callback(); });
    return true;
}

void playback_engine::tell_position(std::int64_t now) {
    if (at_rest(phase_)) return;
    std::int64_t at = pacing_.follows_clock() ? media_now(now) : std::max(streams_.sound.end, streams_.pictures.end);
    position_.store(std::max<std::int64_t>(0, at));
}

void playback_engine::begin_seek(std::int64_t position, std::int64_t now) {
    if (failed(source_->Seek(position))) {
        // A source that cannot move goes on from where it is.
        (void)GetRestrictedErrorInfo();
        if (!at_rest(phase_)) return;
    }
    audio_->flush();
    pictures_->flush(true);
    subtitles_->clear();
    for (stream_state* stream : {&streams_.sound, &streams_.pictures, &streams_.subtitles}) stream->restart(position);
    starvingSince_.reset();
    redrawAt_.reset();
    stop_clock(now);
    reading_ = {position, now, false, rate_};
    position_.store(position);
    enter(playback_phase::prerolling);
    prerollSince_ = now;
    prerollPosition_ = position;
    prerollTold_ = prerollBuffering_ = false;
}

void playback_engine::playing_changed(std::int64_t now) {
    if (phase_ == playback_phase::playing) {
        if (playingNow_)
            start_clock(now);
        else
            stop_clock(now);
    }
    // The first state after opening is told once the media is ready to play.
    if (!reported_ && phase_ == playback_phase::prerolling) return;
    if (at_rest(phase_) && !playingNow_) return;  // as it was told
    prerollBuffering_ = false;
    report_state();
}

void playback_engine::enter(playback_phase next) {
    if (next == phase_) return;
    playback_phase was = phase_;
    phase_ = next;
    if (traced_) trace_change("phase", to_string(was), to_string(next));
}

// One line: the time source's now, the media position, what changed.
void playback_engine::trace_change(char const* what, char const* was, char const* now_is) {
    std::int64_t now = time_->now();
    std::fprintf(stderr, "engine %" PRId64 " media %" PRId64 ": %s %s -> %s\n", now, media_now(now), what, was, now_is);
}

void playback_engine::start_clock(std::int64_t now) {
    if (!reading_.running) reading_ = {reading_.media, now, true, rate_};
    audio_->pause(false);
}

void playback_engine::stop_clock(std::int64_t now) {
    reading_ = {reading_.at_time(now), now, false, rate_};
    audio_->pause(true);
    pictures_->set_clock(reading_);
}

// The source is asked for the format; one that cannot goes on as it was, and `undo` puts the command
// back to what plays. True when the format is the one playing now.
bool playback_engine::take_output_format(OutputFormat const& format, std::function<void(commands&)> const& undo) {
    if (failed(source_->SetOutputFormat(format))) {
        (void)GetRestrictedErrorInfo();
        std::lock_guard lock{signal_->mutex};
        undo(commands_);
        return false;
    }
    outputFormat_ = format;
    return true;
}

// Sound already decoded has the old speed: it is decoded again from where playback is.
void playback_engine::follow_rate(double speed, std::int64_t now) {
    std::int64_t here = media_now(now);
    OutputFormat format = outputFormat_;
    format.playbackRate = speed;
    if (!take_output_format(format, [this](commands& c) { c.rate = rate_; })) return;
    rate_ = speed;
    soundShift_ = sound_shift(soundDelay_);  // what was decoded is read again from here, shifted anew
    reading_ = {here, now, reading_.running, rate_};
    pictures_->set_clock(reading_);
    if (description_.hasAudio && !at_rest(phase_)) begin_seek(here, now);
}

// Pictures already decoded were made the other way: they are decoded again from where playback is,
// unless the stream says it has no interlaced pictures.
void playback_engine::follow_deinterlace(bool on, std::int64_t now) {
    OutputFormat format = outputFormat_;
    format.deinterlace = on;
    if (!take_output_format(format, [this](commands& c) { c.deinterlace = outputFormat_.deinterlace; })) return;
    if (description_.hasVideo && description_.video.scan != VideoScan::Progressive && !at_rest(phase_))
        begin_seek(media_now(now), now);
}

// Sound already decoded was made the other way: it is decoded again from where playback is, so the
// change is heard at once.
void playback_engine::follow_loudness(bool on, std::int64_t now) {
    OutputFormat format = outputFormat_;
    format.evenLoudness = on;
    if (!take_output_format(format, [this](commands& c) { c.even_loudness = outputFormat_.evenLoudness; })) return;
    if (description_.hasAudio && !at_rest(phase_)) begin_seek(media_now(now), now);
}

// The sound goes on as it is heard, with no gap and nothing cut: what is written and what waits
// moves on the clock, and as the clock is the sound heard, the pictures and the position move
// against the sound at once (a later sound: the pictures run ahead of it). A jump of the picture
// by a tenth of a second is less of a fault than a click or a gap in the sound, and keeps the
// sound's own pacing as the clock.
void playback_engine::follow_sound_delay(std::int64_t delay) {
    std::int64_t shift = sound_shift(delay);
    std::int64_t moved = shift - soundShift_;
    soundDelay_ = delay;
    soundShift_ = shift;
    stream_state& sound = streams_.sound;
    if (sound.passed_on) sound.end += moved;
    if (sound.held) sound.held->info.timeMicroseconds += moved;
}

// A start or a seek plays once there is something to show and to hear.
void playback_engine::finish_preroll(std::int64_t now) {
    stream_state const& sound = streams_.sound;
    stream_state const& video = streams_.pictures;
    bool pictureReady = !video.on || video.is(stream_status::ended) || video.passed_on;
    bool soundReady = !sound.on || sound.is(stream_status::ended) || sound.is(stream_status::held) ||
                      !pacing_.outputs_hold() || audio_buffered_time() >= audio_low ||
                      (pictureReady && now - prerollSince_ >= sound_patience);
    if (!pictureReady || !soundReady) {
        if (!prerollTold_ && playingNow_ && reported_ && now - prerollSince_ >= us(buffering_patience)) {
            prerollTold_ = prerollBuffering_ = true;
            report_state();
        }
        return;
    }
    enter(playback_phase::playing);
    reading_ = {prerollPosition_, now, false, rate_};
    if (playingNow_) start_clock(now);
    report_state();
}

// While sound is being heard, the clock is where the sound is.
void playback_engine::follow_clock(std::int64_t now) {
    if (reading_.running && streams_.sound.passed_on && audio_->buffered_frames() > 0)
        reading_ = {streams_.sound.end - media_span(audio_->delay()), now, true, rate_};
    pictures_->set_clock(reading_);
}

void playback_engine::watch_for_buffering(std::int64_t now) {
    if (phase_ == playback_phase::prerolling) return;
    if (pacing_.follows_clock() && !playingNow_) return;
    // Only what is still to come counts; while either flows, the clock runs on with it.
    auto everyToCome = [&](auto const& test) {
        for (stream_state const* stream : {&streams_.sound, &streams_.pictures})
            if (stream->to_come() && !test(*stream)) return false;
        return true;
    };
    if (phase_ == playback_phase::buffering) {
        bool back = everyToCome([&](stream_state const& stream) {
            return stream.is(stream_status::held) || output_fed(stream) ||
                   (!pacing_.outputs_hold() && !stream.is(stream_status::waiting));
        });
        if (back) {
            enter(playback_phase::playing);
            starvingSince_.reset();
            if (playingNow_) start_clock(now);
            report_state();
        }
        return;
    }
    bool starving =
        (streams_.sound.to_come() || streams_.pictures.to_come()) && everyToCome([&](stream_state const& stream) {
            return stream.is(stream_status::waiting) && (!pacing_.outputs_hold() || output_dry(stream, now));
        });
    if (!starving) {
        starvingSince_.reset();
        return;
    }
    if (!starvingSince_) starvingSince_ = now;
    if (now - *starvingSince_ < us(buffering_patience)) return;
    enter(playback_phase::buffering);
    stop_clock(now);
    report_state();
}

// Whether what the stream passed on has all been played: the sink is empty, or the queue is and the
// last picture's time is over.
bool playback_engine::output_dry(stream_state const& stream, std::int64_t now) {
    if (stream.kind == SampleKind::Audio) return audio_->buffered_frames() == 0;
    return pictures_->empty() && media_now(now) >= stream.end;
}

// Whether the output has enough of the stream to play on with.
bool playback_engine::output_fed(stream_state const& stream) {
    if (stream.kind == SampleKind::Audio) return audio_buffered_time() >= audio_low;
    return !pictures_->empty();
}

bool playback_engine::reached_end(std::int64_t now) {
    if (phase_ != playback_phase::playing) return false;
    for (stream_state const* stream : {&streams_.sound, &streams_.pictures}) {
        if (!stream->on) continue;
        if (!stream->is(stream_status::ended)) return false;
        if (stream->kind == SampleKind::Audio && audio_->buffered_frames() != 0) return false;
    }
    if (!pacing_.follows_clock()) return true;
    // The last picture stays for its time.
    return reading_.running && media_now(now) >= streams_.pictures.end;
}

std::int64_t playback_engine::next_wake(std::int64_t now, bool progressed) {
    if (pacing_.takes_turns() && progressed) return now;
    std::int64_t wake = now + longest_sleep;
    // What is due already was done in this round, or waits for the source, which wakes the thread.
    auto by = [&](std::int64_t at) {
        if (at > now) wake = std::min(wake, at);
    };
    if (redrawAt_) by(*redrawAt_);
    if (phase_ == playback_phase::prerolling) {
        by(prerollSince_ + us(buffering_patience));
        by(prerollSince_ + sound_patience);
    }
    if (starvingSince_) by(*starvingSince_ + us(buffering_patience));
    if (!pacing_.follows_clock() || phase_ != playback_phase::playing || !reading_.running) return wake;
    stream_state const& sound = streams_.sound;
    if (sound.is(stream_status::held))
        by(now + real_span(sound.held->info.timeMicroseconds - audio_gap - audio_written_until(now)));
    else if (sound.on && sound.is(stream_status::reading))
        by(now + audio_buffered_time() - audio_low);
    // The end of the last picture, or a picture to drop when nobody takes them.
    if (streams_.pictures.on) by(now + real_span(streams_.pictures.end - media_now(now)));
    return wake;
}

// Asks the output for its size again and, when it changed, the source for pictures that fit it.
void playback_engine::follow_video_size(std::int64_t now) {
    if (!description_.hasVideo) return;
    std::int32_t width = 0, height = 0;
    output_->preferred_size(width, height);
    if (width != areaWidth_ || height != areaHeight_) {
        areaWidth_ = width;
        areaHeight_ = height;
        OutputFormat format = outputFormat_;
        fit_picture(description_.video, shape_, width, height, format.videoWidth, format.videoHeight);
        if (format.videoWidth != outputFormat_.videoWidth || format.videoHeight != outputFormat_.videoHeight) {
            // Pictures already decoded keep their size; a source that cannot change it goes on as it was.
            if (failed(source_->SetOutputFormat(format))) {
                (void)GetRestrictedErrorInfo();
            } else {
                outputFormat_ = format;
                // A paused picture does not change by itself: it is made again once the size settles.
                if (!playingNow_ && phase_ == playback_phase::playing) redrawAt_ = now + resize_settle;
            }
        }
    }
    if (redrawAt_ && now >= *redrawAt_) {
        redrawAt_.reset();
        if (!playingNow_ && phase_ == playback_phase::playing) begin_seek(media_now(now), now);
    }
}

}  // namespace platform::media
