#include "components/quillmark/decode/track_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "components/quillmark/decode/usable_cores.h"
#include "components/quillmark/libav/av_error.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translatable;
using platform::foundation::translated;
using platform::foundation::translated_with;

constexpr unsigned most_decoder_threads = 8;
// The largest pictures decoded: 8K video, with room to spare. Larger ones would take hundreds of
// megabytes a picture; a stream that says it has them is refused, and a decoder refuses any it meets.
constexpr std::int64_t most_pixels = 8192LL * 4608;
// A 1080p30 picture stream gets this many decoder threads; streams with more or fewer pixels a second
// get more or fewer, from two up to the most.
constexpr double threads_for_1080p30 = 2;

// Threads of its own, within reason: enough for the stream's pixels a second with ample room (one
// thread decodes 1080p30 H.264 about three times faster than it plays). More cost more: each frame
// thread holds pictures in flight, holds the first picture back by a frame, and adds its share of
// synchronisation. Played side by side on 15 cores, 1080p60 took 0.415 s/s of CPU and 181 MiB with
// 8 threads, 0.358 and 151 with 4, 0.367 and 133 with 2; 1080p30 the same CPU with 2 as with 4, and
// 13 MiB less.
unsigned decoder_threads(AVStream const* stream) {
    unsigned most = std::max(1u, std::min(most_decoder_threads, usable_cores()));
    AVCodecParameters const* parameters = stream->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO || parameters->width <= 0 || parameters->height <= 0) return most;
    // Asked for by name (a benchmark comparing at equal threads, a user who wants fewer).
    if (char const* asked = std::getenv("QUILLMARK_DECODER_THREADS")) {
        long threads = std::strtol(asked, nullptr, 10);
        if (threads >= 1 && threads <= 64) return static_cast<unsigned>(threads);
    }
    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                        : stream->r_frame_rate;
    double per_second = rate.num > 0 && rate.den > 0 ? std::clamp(av_q2d(rate), 1.0, 240.0) : 30.0;
    double load = static_cast<double>(parameters->width) * parameters->height * per_second / (1920.0 * 1080.0 * 30.0);
    auto wanted = static_cast<unsigned>(std::ceil(threads_for_1080p30 * load - 1e-9));
    return std::clamp(wanted, std::min(2u, most), most);
}

// A decoder that cannot take the stream: libav's failure, in a sentence naming what is not decoded.
hresult_error cannot_decode(AVStream const* stream, SampleKind kind, int av_code) {
    hresult_error failure = av_failure(av_code, failure_stage::decoding);
    AVCodecDescriptor const* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
    std::string format = codec && codec->long_name ? codec->long_name
                         : codec                   ? codec->name
                                                   : translated("an unknown format");
    char const* sentence =
        kind == SampleKind::Audio   ? translatable("The player cannot decode the sound of this media (%s). (%s)")
        : kind == SampleKind::Video ? translatable("The player cannot decode the pictures of this media (%s). (%s)")
                                    : translatable("The player cannot decode the subtitles of this media (%s). (%s)");
    return hresult_error{failure.code(), hstring::from_utf8(translated_with(sentence, {format, av_text(av_code)}))};
}

}  // namespace

picture_orientation stream_orientation(AVStream const* stream) noexcept {
    auto const* matrix =
        reinterpret_cast<std::int32_t const*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    return matrix ? orientation_of(matrix) : picture_orientation{};
}

track_decoder::track_decoder(AVFormatContext* format, AVStream* stream, SampleKind kind, options const& how,
                             std::int64_t media_start)
    : format_{format},
      stream_{stream},
      kind_{kind},
      media_start_{media_start},
      orientation_{kind == SampleKind::Video ? stream_orientation(stream) : picture_orientation{}},
      pictures_{orientation_} {
    if (kind == SampleKind::Video &&
        static_cast<std::int64_t>(stream->codecpar->width) * stream->codecpar->height > most_pixels)
        throw hresult_error{E_PICTURE_TOO_LARGE,
                            hstring::from_utf8(translated_with("The pictures of this media are too large to show (%s).",
                                                               {std::to_string(stream->codecpar->width) + "×" +
                                                                std::to_string(stream->codecpar->height)}))};
    AVCodec const* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw cannot_decode(stream, kind, AVERROR_DECODER_NOT_FOUND);
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_) throw std::bad_alloc{};
    int result = avcodec_parameters_to_context(context_.get(), stream->codecpar);
    if (result < 0) throw av_failure(result, failure_stage::decoding);
    context_->pkt_timebase = stream->time_base;
    context_->max_pixels = most_pixels;
    context_->thread_count = kind == SampleKind::Subtitle ? 1 : static_cast<int>(decoder_threads(stream));
    if (kind == SampleKind::Subtitle && !how.text_encoding.empty()) {
        context_->sub_charenc = av_strdup(how.text_encoding.c_str());
        if (!context_->sub_charenc) throw std::bad_alloc{};
        context_->sub_charenc_mode = FF_SUB_CHARENC_MODE_PRE_DECODER;
    }
    low_latency_ = how.low_latency;
    if (how.low_latency && kind != SampleKind::Subtitle) {
        // Pictures as soon as they are decoded. A stream that reorders its pictures (B-frames) would
        // lose them without its reorder delay, so it keeps that delay.
        if (kind == SampleKind::Audio || stream->codecpar->video_delay == 0) context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
        context_->thread_type = FF_THREAD_SLICE;  // frame threads hold pictures back
    }
    result = avcodec_open2(context_.get(), codec, nullptr);
    if (result < 0) throw cannot_decode(stream, kind, result);
    if (kind == SampleKind::Video) {
        AVFieldOrder order = stream->codecpar->field_order;
        interlaced_stream_ = order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB || order == AV_FIELD_BT;
        top_field_first_ = order == AV_FIELD_TT || order == AV_FIELD_BT;  // the field shown first
        AVRational rate = av_guess_frame_rate(format, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) frame_step_ = av_rescale_q(1, av_inv_q(rate), microseconds_base);
    }
    if (kind == SampleKind::Subtitle) {
        std::string_view header;
        if (context_->subtitle_header && context_->subtitle_header_size > 0)
            header = {reinterpret_cast<char const*>(context_->subtitle_header),
                      static_cast<std::size_t>(context_->subtitle_header_size)};
        subtitles_ = std::make_unique<subtitle_converter>(header, how.canvas_width, how.canvas_height,
                                                          how.video_quarter_turned);
    }
}

std::int64_t track_decoder::time_of(std::int64_t timestamp) const noexcept {
    return av_rescale_q(timestamp, stream_->time_base, microseconds_base) - media_start_;
}

void track_decoder::flush() noexcept {
    avcodec_flush_buffers(context_.get());
    deinterlacer_.reset();
    sound_.reset();
    pictures_.flush();
    tempo_.reset();
    tempo_running_ = false;
    loudness_.reset();
    next_time_ = 0;
}

com_ptr<media_sample> track_decoder::at_speed(com_ptr<media_sample> sample, double speed) {
    if (!sample || (speed == 1 && !tempo_running_)) return sample;
    SampleInfo const& info = sample->info();
    if (!tempo_running_) tempo_time_ = info.timeMicroseconds;
    tempo_running_ = true;
    tempo_speed_ = speed;
    tempo_rate_ = info.sampleRate;
    tempo_channels_ = info.channels;
    tempo_out_.clear();
    tempo_.push(reinterpret_cast<float const*>(sample->bytes()), info.frames, info.sampleRate, info.channels, speed,
                tempo_out_);
    return drain_speed();
}

com_ptr<media_sample> track_decoder::evened(com_ptr<media_sample> sample, bool on) {
    // Held back while the leveller looks ahead, the sound of a live source would come seconds late.
    if (!on || low_latency_) {
        if (loudness_.running()) loudness_.reset();  // turned off: the player reads again from where it is
        return sample;
    }
    if (!sample) return sample;
    SampleInfo const& info = sample->info();
    // The output's format is the engine's and stays; should it change, what the filter holds of the
    // old one is let go rather than told at the wrong rate.
    if (loudness_.running() && (info.sampleRate != loudness_rate_ || info.channels != loudness_channels_))
        loudness_.reset();
    // The frames come out one for one, later: the first one in gives the time of the first one out.
    if (!loudness_.running()) {
        loudness_time_ = info.timeMicroseconds;
        loudness_frames_ = 0;
    }
    loudness_rate_ = info.sampleRate;
    loudness_channels_ = info.channels;
    loudness_out_.clear();
    loudness_.push(reinterpret_cast<float const*>(sample->bytes()), info.frames, info.sampleRate, info.channels,
                   loudness_out_);
    return drain_loudness();
}

// What the leveller gave, as a sample, at the media time of the frames it stands for.
com_ptr<media_sample> track_decoder::drain_loudness() {
    if (loudness_out_.empty() || loudness_rate_ <= 0 || loudness_channels_ <= 0) return nullptr;
    SampleInfo info;
    info.kind = SampleKind::Audio;
    info.channels = loudness_channels_;
    info.sampleRate = loudness_rate_;
    info.frames = static_cast<std::int32_t>(loudness_out_.size() / static_cast<std::size_t>(loudness_channels_));
    // Counted in frames from the start, so that rounding each sample's time does not add up.
    auto at = [&](std::int64_t frames) { return loudness_time_ + frames * 1'000'000 / loudness_rate_; };
    info.timeMicroseconds = at(loudness_frames_);
    loudness_frames_ += info.frames;
    info.durationMicroseconds = at(loudness_frames_) - info.timeMicroseconds;
    std::size_t size =
        static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(loudness_channels_) * sizeof(float);
    auto level = make<media_sample>(info, size);
    std::memcpy(level->bytes(), loudness_out_.data(), size);
    loudness_out_.clear();
    return level;
}

// What the filter gave, as a sample: the media time it stands for is its frames at the speed.
com_ptr<media_sample> track_decoder::drain_speed() {
    if (tempo_out_.empty() || tempo_rate_ <= 0 || tempo_channels_ <= 0) return nullptr;
    SampleInfo info;
    info.kind = SampleKind::Audio;
    info.channels = tempo_channels_;
    info.sampleRate = tempo_rate_;
    info.frames = static_cast<std::int32_t>(tempo_out_.size() / static_cast<std::size_t>(tempo_channels_));
    info.timeMicroseconds = tempo_time_;
    info.durationMicroseconds =
        static_cast<std::int64_t>(std::llround(info.frames * tempo_speed_ * 1'000'000.0 / tempo_rate_));
    tempo_time_ += info.durationMicroseconds;
    std::size_t size =
        static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(tempo_channels_) * sizeof(float);
    auto sped = make<media_sample>(info, size);
    std::memcpy(sped->bytes(), tempo_out_.data(), size);
    tempo_out_.clear();
    return sped;
}

void track_decoder::decode(AVPacket const* packet, OutputFormat const& format, std::int64_t drop_before,
                           sink const& deliver) {
    if (kind_ == SampleKind::Subtitle) {
        decode_subtitle(packet, drop_before, deliver);
        return;
    }
    // On the way to a seek's position, pictures no other picture needs are not decoded at all: they
    // would only be dropped. (Set per packet: frame threads take it with the packet.)
    if (kind_ == SampleKind::Video) {
        bool before = packet && packet->pts != AV_NOPTS_VALUE && time_of(packet->pts) + frame_step_ < drop_before;
        context_->skip_frame = before ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    }
    int sent = avcodec_send_packet(context_.get(), packet);
    if (sent == AVERROR(EAGAIN)) {
        // The decoder is full: take its frames, then give it the packet again.
        if (!receive_all(format, drop_before, deliver)) return;
        sent = avcodec_send_packet(context_.get(), packet);
    }
    if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN)) {
        ++failures_;
        last_failure_ = sent;
    }
    if (!receive_all(format, drop_before, deliver)) return;
    // The last frame's fields, held back for a next frame that does not come.
    if (!packet && deinterlacer_.holds_graph() && !deinterlace(nullptr, 0, 0, format, drop_before, deliver)) return;
    if (!packet && kind_ == SampleKind::Audio) {
        if (auto rest = at_speed(evened(sound_.drain(), format.evenLoudness), format.playbackRate)) {
            ++delivered_;
            if (!deliver(std::move(rest))) return;
        }
        if (loudness_.running()) {
            loudness_out_.clear();
            loudness_.drain(loudness_out_);
            if (auto rest = at_speed(drain_loudness(), format.playbackRate)) {
                ++delivered_;
                if (!deliver(std::move(rest))) return;
            }
        }
        if (tempo_running_) {
            tempo_out_.clear();
            tempo_.drain(tempo_out_);
            if (auto rest = drain_speed()) {
                ++delivered_;
                deliver(std::move(rest));
            }
        }
    }
}

void track_decoder::decode_subtitle(AVPacket const* packet, std::int64_t drop_before, sink const& deliver) {
    if (!packet || packet->size <= 0) return;  // a subtitle decoder holds nothing back worth showing
    AVSubtitle subtitle{};
    int got = 0;
    int result = avcodec_decode_subtitle2(context_.get(), &subtitle, &got, const_cast<AVPacket*>(packet));
    if (result < 0) {
        ++failures_;
        last_failure_ = result;
        return;
    }
    if (!got) return;
    struct freed {
        AVSubtitle& subtitle;
        ~freed() { avsubtitle_free(&subtitle); }
    } freeing{subtitle};

    std::int64_t time = packet->pts != AV_NOPTS_VALUE ? time_of(packet->pts) : next_time_;
    time += static_cast<std::int64_t>(subtitle.start_display_time) * 1000;
    std::int64_t duration = 0;
    if (subtitle.end_display_time != UINT32_MAX && subtitle.end_display_time > subtitle.start_display_time)
        duration = static_cast<std::int64_t>(subtitle.end_display_time - subtitle.start_display_time) * 1000;
    else if (packet->duration > 0)
        duration = av_rescale_q(packet->duration, stream_->time_base, microseconds_base);
    next_time_ = time + duration;
    ++delivered_;
    // Over before a seek's position: nobody sees it. One lasting until the next is kept, as it may
    // still be showing there.
    if (duration > 0 && time + duration <= drop_before) return;
    bool going = true;
    subtitles_->convert(subtitle, *context_, time, duration, [&](com_ptr<media_sample> sample) {
        if (going) going = deliver(std::move(sample));
    });
}

bool track_decoder::receive_all(OutputFormat const& format, std::int64_t drop_before, sink const& deliver) {
    for (;;) {
        int result = avcodec_receive_frame(context_.get(), frame_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            ++failures_;
            last_failure_ = result;
            return true;
        }
        auto [time, duration] = timing(*frame_);
        next_time_ = time + duration;
        if (to_deinterlace(*frame_, format)) {
            // The frame before a seek's position is still needed: its fields shape the first one shown.
            bool needed = time + 2 * std::max<std::int64_t>(duration, 1) > drop_before;
            bool going = !needed || deinterlace(frame_.get(), time, duration, format, drop_before, deliver);
            av_frame_unref(frame_.get());
            ++delivered_;
            if (!going) return false;
            continue;
        }
        // Decoded only to reach a seek's position: not converted, as nobody sees or hears it.
        if (time + std::max<std::int64_t>(duration, 1) <= drop_before) {
            av_frame_unref(frame_.get());
            ++delivered_;
            continue;
        }
        com_ptr<media_sample> sample = convert(*frame_, format, time, duration);
        av_frame_unref(frame_.get());
        if (!sample) continue;
        ++delivered_;
        if (!deliver(std::move(sample))) return false;
    }
}

bool track_decoder::to_deinterlace(AVFrame& frame, OutputFormat const& format) {
    if (kind_ != SampleKind::Video) return false;
    flags_frames_ = flags_frames_ || frame.interlaced_frame;
    bool wanted = format.deinterlace && (interlaced_stream_ || flags_frames_);
    if (!wanted) {
        // Turned off: what the deinterlacer held is not shown (the player reads again from where it is).
        if (deinterlacer_.holds_graph()) deinterlacer_.reset();
        return false;
    }
    // A decoder that flags no frame leaves it to the stream to say (raw and intra-only formats).
    if (interlaced_stream_ && !flags_frames_) {
        frame.interlaced_frame = 1;
        frame.top_field_first = top_field_first_;
    }
    return true;
}

bool track_decoder::deinterlace(AVFrame* frame, std::int64_t time, std::int64_t duration, OutputFormat const& format,
                                std::int64_t drop_before, sink const& deliver) {
    auto take = [&](AVFrame& picture, std::int64_t at, std::int64_t length) {
        if (at + length <= drop_before) return true;  // before a seek's position: nobody sees it
        com_ptr<media_sample> sample = convert(picture, format, at, length);
        return !sample || deliver(std::move(sample));
    };
    return frame ? deinterlacer_.push(*frame, time, duration, take) : deinterlacer_.drain(take);
}

std::pair<std::int64_t, std::int64_t> track_decoder::timing(AVFrame const& frame) const {
    std::int64_t timestamp = frame.best_effort_timestamp;
    std::int64_t time = timestamp == AV_NOPTS_VALUE ? next_time_ : time_of(timestamp);
    std::int64_t duration = 0;
    if (kind_ == SampleKind::Audio) {
        if (frame.sample_rate > 0)
            duration = static_cast<std::int64_t>(frame.nb_samples) * 1'000'000 / frame.sample_rate;
        return {time, duration};
    }
    duration = frame.pkt_duration > 0 ? av_rescale_q(frame.pkt_duration, stream_->time_base, microseconds_base) : 0;
    if (duration <= 0) {
        AVRational rate = av_guess_frame_rate(format_, stream_, const_cast<AVFrame*>(&frame));
        if (rate.num > 0 && rate.den > 0) duration = av_rescale_q(1, av_inv_q(rate), microseconds_base);
    }
    return {time, duration};
}

com_ptr<media_sample> track_decoder::convert(AVFrame const& frame, OutputFormat const& format, std::int64_t time,
                                             std::int64_t duration) {
    if (kind_ == SampleKind::Audio) {
        auto sample = sound_.convert(frame, format.audioSampleRate, format.audioChannels, time);
        if (sample) next_time_ = sample->info().timeMicroseconds + sample->info().durationMicroseconds;
        return at_speed(evened(std::move(sample), format.evenLoudness), format.playbackRate > 0 ? format.playbackRate : 1);
    }
    AVRational aspect = av_guess_sample_aspect_ratio(format_, stream_, const_cast<AVFrame*>(&frame));
    auto sample = pictures_.convert(frame, aspect, format.videoWidth, format.videoHeight, time, duration);
    if (!sample) {
        ++failures_;
        last_failure_ = AVERROR(ENOSYS);
    }
    return sample;
}

}  // namespace quillmark
