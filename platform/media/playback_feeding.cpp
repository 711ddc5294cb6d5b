// The playback thread's steps that read the source and pass samples on to the outputs.
#include "platform/media/playback_engine.h"

#include <algorithm>
#include <vector>

#include "platform/media/playback_timing.h"

namespace platform::media {

namespace {

using namespace playback_timing;

// A sample's time, its info and its bytes, or nothing when the source could not give them.
std::optional<timed_sample> timed(com_ptr<IMediaStreamSample> sample) {
    timed_sample result{std::move(sample), {}};
    if (failed(result.sample->GetInfo(&result.info))) {
        (void)GetRestrictedErrorInfo();
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::int64_t playback_engine::audio_buffered_time() {
    if (audioFormat_.sampleRate <= 0) return 0;
    return static_cast<std::int64_t>(audio_->buffered_frames()) * 1'000'000 / audioFormat_.sampleRate;
}

std::int64_t playback_engine::audio_written_until(std::int64_t now) {
    if (streams_.sound.passed_on && audio_->buffered_frames() > 0) return streams_.sound.end;
    // A dry sink: what is written now is heard after the device's delay, while the clock runs on.
    if (reading_.running) return media_now(now) + media_span(audio_->delay());
    return reading_.media;
}

// Keeps the sink filled a little ahead of what is heard.
bool playback_engine::feed_audio(std::int64_t now) {
    stream_state& sound = streams_.sound;
    if (!sound.to_come()) return true;
    for (;;) {
        if (sound.is(stream_status::held)) {
            if (!write_audio(*sound.held, now)) return true;
            sound.release();
            if (pacing_.takes_turns()) return true;
        }
        if (audio_buffered_time() >= audio_ahead) return true;
        if (audio_->free_frames() <= 0) return true;
        if (!hold_next(sound)) return false;
        if (!sound.is(stream_status::held)) return true;
    }
}

bool playback_engine::read_next(stream_state& stream) {
    com_ptr<IMediaStreamSample> sample;
    hresult result = source_->TryReadSample(stream.kind, sample.put());
    pass_on_notice();
    if (failed(result)) {
        fail_with(result);
        return false;
    }
    if (result == S_FALSE) {
        stream.to(stream_status::waiting);
    } else if (!sample) {
        stream.to(stream_status::ended);
    } else {
        stream.held = timed(std::move(sample));
        // Sound is placed on the clock as late as its delay says: the gap and cut below do the rest.
        if (stream.held && stream.kind == SampleKind::Audio) stream.held->info.timeMicroseconds += soundShift_;
        stream.to(stream.held ? stream_status::held : stream_status::reading);
    }
    return true;
}

bool playback_engine::hold_next(stream_state& stream) {
    if (stream.is(stream_status::held) || stream.is(stream_status::ended)) return true;
    do {
        if (!read_next(stream)) return false;
    } while (stream.is(stream_status::reading));
    return true;
}

// Writes the sample where its time falls on what the sink will play: what lies before that is cut
// off, a short gap is filled with silence, and after a longer one the sample waits. False while it waits.
bool playback_engine::write_audio(timed_sample const& sample, std::int64_t now) {
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    if (failed(sample.sample->GetData(&data, &size))) {
        (void)GetRestrictedErrorInfo();
        return true;  // nothing to write: the next sample
    }
    auto const& info = sample.info;
    std::int32_t const rate = audioFormat_.sampleRate;
    std::int32_t const channels = std::max(1, info.channels);
    std::int64_t frames =
        std::min<std::int64_t>(info.frames, static_cast<std::int64_t>(size / sizeof(float) / channels));
    if (rate <= 0 || frames <= 0) return true;
    auto const* samples = reinterpret_cast<float const*>(data);
    // At another speed a frame stands for more or less of the media.
    double const speed = rate_;
    auto frames_in = [rate, speed](std::int64_t time) {
        return static_cast<std::int64_t>(static_cast<double>(time) * rate / (1'000'000 * speed));
    };
    auto time_of = [rate, speed](std::int64_t count) {
        return static_cast<std::int64_t>(static_cast<double>(count) * 1'000'000 * speed / rate);
    };

    std::int64_t start = info.timeMicroseconds;
    if (pacing_.follows_clock()) {
        std::int64_t until = audio_written_until(now);
        if (start > until + audio_gap) return false;
        if (start > until) {
            std::vector<float> silence(static_cast<std::size_t>(frames_in(start - until) * channels), 0.0f);
            audio_->write(silence.data(), static_cast<std::int32_t>(silence.size() / channels));
            start = until + time_of(static_cast<std::int64_t>(silence.size() / channels));
        } else if (start < until) {
            // Already past: only what is still to come is heard.
            std::int64_t skip = std::min(frames, frames_in(until - start));
            samples += skip * channels;
            frames -= skip;
            start += time_of(skip);
            if (frames <= 0) return true;
        }
    }
    audio_->write(samples, static_cast<std::int32_t>(frames));
    audioFramesWritten_.fetch_add(frames);
    streams_.sound.passed_on = true;
    streams_.sound.end = start + time_of(frames);
    return true;
}

// Keeps the picture queue filled; pictures whose time has passed go unseen.
bool playback_engine::feed_video(std::int64_t now) {
    stream_state& video = streams_.pictures;
    if (!video.on) return true;
    pictures_->drop_overtaken(media_now(now));
    for (;;) {
        if (!video.is(stream_status::held)) {
            if (video.is(stream_status::ended) || !pictures_->below_capacity()) return true;
            if (!hold_next(video)) return false;
            if (!video.is(stream_status::held)) return true;
        }
        auto const& info = video.held->info;
        std::int64_t end = info.timeMicroseconds + std::max<std::int64_t>(info.durationMicroseconds, 1);
        if (pacing_.follows_clock() && video.passed_on && reading_.running && end < media_now(now)) {
            pictures_->count_dropped();
            video.release();
            continue;
        }
        if (!pictures_->below_capacity()) return true;
        video.end = std::max(video.end, end);
        pictures_->push(video.take());
        video.passed_on = true;
        ++pushes_;
        if (pacing_.takes_turns()) return true;
    }
}

bool playback_engine::subtitles_chosen() {
    if (!tracks_) return false;
    std::int32_t selected = -1;
    if (failed(tracks_->GetSelectedTrack(SampleKind::Subtitle, &selected))) {
        (void)GetRestrictedErrorInfo();  // a source that cannot say plays none
        return false;
    }
    return selected >= 0;
}

// Reads subtitles ahead onto the board as far as it takes them; they are few and small, and one may
// be due long after the next picture.
bool playback_engine::feed_subtitles(std::int64_t now) {
    stream_state& text = streams_.subtitles;
    if (!text.on) return true;
    subtitles_->drop_ended(media_now(now));
    for (;;) {
        if (!hold_next(text)) return false;
        if (!text.is(stream_status::held)) return true;
        if (!subtitles_->below_capacity()) return true;
        subtitles_->put(text.take());
    }
}

}  // namespace platform::media
