#include "platform/media/playback_engine.h"

#include <algorithm>
#include <utility>

namespace platform::media {

namespace {

using namespace std::chrono_literals;

// A picture later than this behind the clock is dropped rather than shown.
constexpr std::int64_t late_picture = 80'000;
// Audio the engine keeps queued in the sink ahead of what is heard.
constexpr std::int32_t audio_ahead_ms = 200;
// The longest the thread sleeps between looks at its work.
constexpr auto longest_wait = 10ms;

hresult_error error_for(hresult code) { return hresult_error{code, GetRestrictedErrorInfo()}; }

// The largest picture of the media's display shape (aspect ratio and rotation applied) inside the
// sink's area; 0 by 0, the display size itself, when the sink gives no area.
void fit_picture(VideoStreamInfo const& video, std::int32_t areaWidth, std::int32_t areaHeight, std::int32_t& width,
                 std::int32_t& height) {
    width = height = 0;
    if (areaWidth <= 0 || areaHeight <= 0 || video.width <= 0 || video.height <= 0) return;
    double shownWidth = video.width, shownHeight = video.height;
    if (video.aspectNumerator > 0 && video.aspectDenominator > 0)
        shownWidth = shownWidth * video.aspectNumerator / video.aspectDenominator;
    if (video.rotation == 90 || video.rotation == 270) std::swap(shownWidth, shownHeight);
    double scale = std::min(areaWidth / shownWidth, areaHeight / shownHeight);
    width = std::clamp(static_cast<std::int32_t>(shownWidth * scale + 0.5), 1, areaWidth);
    height = std::clamp(static_cast<std::int32_t>(shownHeight * scale + 0.5), 1, areaHeight);
}

}  // namespace

playback_engine::playback_engine(com_ptr<IMediaStreamSource> source, playback_events events, bool autoPlay, double gain)
    : source_{std::move(source)},
      events_{std::move(events)},
      audio_{media_sinks::get().create_audio_sink()},
      video_{media_sinks::get().create_video_sink()},
      fast_{media_sinks::get().fast()},
      playing_{autoPlay} {
    audio_->volume(gain);
    thread_ = std::thread{[this] { run(); }};
}

playback_engine::~playback_engine() {
    alive_->store(false);
    {
        std::lock_guard lock{mutex_};
        quit_ = true;
    }
    wake_.notify_all();
    source_->Close();  // wakes a read that waits for the decoder
    audio_->flush();
    thread_.join();
    audio_->close();
    video_->clear();
}

void playback_engine::play() {
    {
        std::lock_guard lock{mutex_};
        playing_ = true;
    }
    wake_.notify_all();
}

void playback_engine::pause() {
    {
        std::lock_guard lock{mutex_};
        playing_ = false;
    }
    wake_.notify_all();
}

void playback_engine::stop() {
    {
        std::lock_guard lock{mutex_};
        playing_ = false;
        stop_requested_ = true;
        seek_request_ = 0;
    }
    wake_.notify_all();
}

void playback_engine::seek(std::int64_t positionMicroseconds) {
    {
        std::lock_guard lock{mutex_};
        seek_request_ = std::max<std::int64_t>(0, positionMicroseconds);
    }
    wake_.notify_all();
}

void playback_engine::volume(double gain) { audio_->volume(std::clamp(gain, 0.0, 1.0)); }

playback_engine::statistics playback_engine::counts() const noexcept {
    return {framesShown_.load(), framesDropped_.load(), audioFramesWritten_.load()};
}

void playback_engine::post(std::function<void()> work) {
    ui_dispatcher::main().post([alive = alive_, work = std::move(work)] {
        if (alive->load()) work();
    });
}

void playback_engine::set_state(MediaElementState state) {
    state_ = state;
    post_state(state);
}

// The posted work holds its own copy of the callback: a callback may end the engine while it runs.
// Called from the stall watch's thread too.
void playback_engine::post_state(MediaElementState state) {
    if (events_.state_changed) post([callback = events_.state_changed, state] { callback(state); });
}

hresult playback_engine::read_sample(SampleKind kind, IMediaStreamSample** sample) {
    stalls_.begins();
    hresult result = source_->ReadSample(kind, sample);
    // Told before anything the engine posts about this read, its failure or its end included.
    if (stalls_.returned()) post_state(state_);
    return result;
}

void playback_engine::fail_with(hresult code) {
    hstring message = error_for(code).message();
    if (events_.failed) post([callback = events_.failed, message] { callback(message); });
}

std::int64_t playback_engine::clock() const {
    if (audioFormat_.sampleRate > 0) {
        if (!audioBaseKnown_) return clockBase_;
        return audioBase_ + audio_->played_frames() * 1'000'000 / audioFormat_.sampleRate;
    }
    if (!clockRunning_) return clockBase_;
    auto elapsed = std::chrono::steady_clock::now() - clockStart_;
    return clockBase_ + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void playback_engine::restart_clock(std::int64_t at) {
    clockBase_ = at;
    clockRunning_ = false;
    audioBaseKnown_ = false;
    audio_->flush();
    position_.store(at);
}

bool playback_engine::prepare(MediaDescription& description) {
    hresult result = source_->GetDescription(&description);
    if (failed(result)) {
        fail_with(result);
        return false;
    }
    OutputFormat& format = outputFormat_;
    if (description.hasVideo) {
        video_->preferred_size(areaWidth_, areaHeight_);
        fit_picture(description.video, areaWidth_, areaHeight_, format.videoWidth, format.videoHeight);
    }
    if (description.hasAudio) {
        audioFormat_ = audio_->open(description.audio);
        format.audioSampleRate = audioFormat_.sampleRate;
        format.audioChannels = audioFormat_.channels;
    }
    result = source_->SetOutputFormat(format);
    if (failed(result)) {
        fail_with(result);
        return false;
    }
    return true;
}

void playback_engine::follow_video_size(VideoStreamInfo const& video) {
    std::int32_t width = 0, height = 0;
    video_->preferred_size(width, height);
    if (width == areaWidth_ && height == areaHeight_) return;
    areaWidth_ = width;
    areaHeight_ = height;
    OutputFormat format = outputFormat_;
    fit_picture(video, width, height, format.videoWidth, format.videoHeight);
    if (format.videoWidth == outputFormat_.videoWidth && format.videoHeight == outputFormat_.videoHeight) return;
    // Pictures already decoded keep their size; a source that cannot change it goes on as it was.
    if (failed(source_->SetOutputFormat(format))) {
        (void)GetRestrictedErrorInfo();
        return;
    }
    outputFormat_ = format;
}

void playback_engine::run() {
    MediaDescription description;
    if (!prepare(description)) return;
    if (events_.opened) post([callback = events_.opened, description] { callback(description); });
    play_loop(description);
}

void playback_engine::play_loop(MediaDescription const& description) {
    bool audioEnded = !description.hasAudio;
    bool videoEnded = !description.hasVideo;
    com_ptr<IMediaStreamSample> picture;
    SampleInfo pictureInfo;
    bool wasPlaying = false;
    bool statePosted = false;

    for (;;) {
        bool playing = false;
        std::optional<std::int64_t> seekTo;
        bool stopped = false;
        {
            std::unique_lock lock{mutex_};
            if (quit_) return;
            playing = playing_;
            seekTo = std::exchange(seek_request_, std::nullopt);
            stopped = std::exchange(stop_requested_, false);
        }
        if (seekTo) {
            if (failed(source_->Seek(*seekTo))) {
                // A source that cannot seek goes on from where it is.
                (void)GetRestrictedErrorInfo();
            }
            restart_clock(*seekTo);
            picture = nullptr;
            audioEnded = !description.hasAudio;
            videoEnded = !description.hasVideo;
            if (stopped) video_->clear();
        }
        if (playing != wasPlaying || !statePosted || stopped) {
            audio_->pause(!playing);
            if (playing && audioFormat_.sampleRate == 0 && !clockRunning_) {
                clockStart_ = std::chrono::steady_clock::now();
                clockRunning_ = true;
            } else if (!playing && clockRunning_) {
                clockBase_ = clock();
                clockRunning_ = false;
            }
            set_state(playing ? MediaElementState::Playing : stopped ? MediaElementState::Stopped : MediaElementState::Paused);
            wasPlaying = playing;
            statePosted = true;
        }
        if (!playing) {
            std::unique_lock lock{mutex_};
            wake_.wait(lock, [&] { return quit_ || playing_ || seek_request_ || stop_requested_; });
            continue;
        }

        bool progressed = false;
        // Keep the sink's buffer filled a little ahead of what is heard.
        while (!audioEnded) {
            std::int32_t ahead = audioFormat_.sampleRate * audio_ahead_ms / 1000;
            if (!fast_ && audio_->buffered_frames() >= ahead) break;
            if (audio_->room() <= 0) break;
            com_ptr<IMediaStreamSample> sample;
            hresult result = read_sample(SampleKind::Audio, sample.put());
            if (failed(result)) {
                fail_with(result);
                return;
            }
            if (!sample) {
                audioEnded = true;
                break;
            }
            SampleInfo info;
            std::uint8_t const* data = nullptr;
            std::size_t size = 0;
            if (failed(sample->GetInfo(&info)) || failed(sample->GetData(&data, &size))) continue;
            if (!audioBaseKnown_) {
                audioBase_ = info.timeMicroseconds;
                audioBaseKnown_ = true;
            }
            std::int32_t frames = std::min<std::int32_t>(
                info.frames, static_cast<std::int32_t>(size / sizeof(float) / std::max(1, info.channels)));
            audio_->write(reinterpret_cast<float const*>(data), frames);
            audioFramesWritten_.fetch_add(frames);
            progressed = true;
            if (fast_) break;  // let pictures keep up
        }

        // The next picture, shown at its time.
        if (!picture && !videoEnded) {
            follow_video_size(description.video);
            hresult result = read_sample(SampleKind::Video, picture.put());
            if (failed(result)) {
                fail_with(result);
                return;
            }
            if (!picture) {
                videoEnded = true;
            } else if (failed(picture->GetInfo(&pictureInfo))) {
                picture = nullptr;
            }
        }
        auto wait = progressed && fast_ ? std::chrono::microseconds{0} : std::chrono::microseconds{longest_wait};
        if (picture) {
            std::int64_t now = clock();
            if (fast_ || now >= pictureInfo.timeMicroseconds) {
                if (!fast_ && now > pictureInfo.timeMicroseconds + late_picture && framesShown_.load() > 0) {
                    framesDropped_.fetch_add(1);
                } else {
                    video_->present(*picture, pictureInfo);
                    framesShown_.fetch_add(1);
                }
                picture = nullptr;
                wait = std::chrono::microseconds{0};
            } else {
                wait = std::min(wait, std::chrono::microseconds{pictureInfo.timeMicroseconds - now});
            }
        }
        position_.store(clock());

        if (audioEnded && videoEnded && !picture && audio_->buffered_frames() == 0) {
            // At the end, playback rests paused at the start: the element is paused when it hears of the end.
            {
                std::lock_guard lock{mutex_};
                playing_ = false;
                seek_request_ = 0;
            }
            audio_->pause(true);
            position_.store(0);
            wasPlaying = false;
            set_state(MediaElementState::Paused);
            if (events_.ended) post([callback = events_.ended] { callback(); });
            continue;
        }
        if (wait.count() > 0) {
            std::unique_lock lock{mutex_};
            wake_.wait_for(lock, wait, [&] { return quit_ || !playing_ || seek_request_ || stop_requested_; });
        }
    }
}

}  // namespace platform::media
