/*
 * Turns decoded audio frames into interleaved float samples at the wanted rate and channel count.
 * Each convert call lets prepare keep or rebuild the resampler, then take runs it and wraps the
 * output with its time and duration. The resampler may hold audio back between calls, so drain is
 * called after the last frame to get the rest, timed by the next_time_ that take left.
 */
#include "components/quillmark/convert/audio_converter.h"

#include <new>

#include "components/quillmark/libav/libav.h"

namespace quillmark {

namespace {

constexpr int most_channels = 64;
constexpr int highest_rate = 768'000;

}  // namespace

audio_converter::~audio_converter() { swr_free(&resampler_); }

// Discards any audio still held back; call drain first if it is wanted.
void audio_converter::reset() noexcept {
    swr_free(&resampler_);
    in_format_ = -1;
}

// A rate or channel count of 0 or less means the frame's own. False means no usable resampler for
// this frame, and convert then gives null.
bool audio_converter::prepare(AVFrame const& frame, std::int32_t rate, std::int32_t channels) {
    int in_channels = frame.ch_layout.nb_channels;
    if (in_channels <= 0 || in_channels > most_channels || frame.sample_rate <= 0 || frame.sample_rate > highest_rate)
        return false;
    int out_rate = rate > 0 ? rate : frame.sample_rate;
    int out_channels = channels > 0 ? channels : in_channels;
    // Only a native layout has a meaningful mask; other orders count as 0 and are compared by
    // channel count alone.
    std::uint64_t mask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
    if (resampler_ && in_format_ == frame.format && in_rate_ == frame.sample_rate && in_channels_ == in_channels &&
        in_mask_ == mask && out_rate_ == out_rate && out_channels_ == out_channels)
        return true;

    AVChannelLayout in_layout{};
    // A frame that names no layout gets the default for its count, such as stereo for two
    // channels.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in_layout, in_channels);
    } else if (av_channel_layout_copy(&in_layout, &frame.ch_layout) < 0) {
        throw std::bad_alloc{};
    }
    AVChannelLayout out_layout{};
    av_channel_layout_default(&out_layout, out_channels);

    // Freed first so that the allocation below starts afresh; audio held by the old resampler goes
    // with it.
    swr_free(&resampler_);
    int result = swr_alloc_set_opts2(&resampler_, &out_layout, AV_SAMPLE_FMT_FLT, out_rate, &in_layout,
                                     static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    if (result < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        in_format_ = -1;
        return false;
    }
    in_format_ = frame.format;
    in_rate_ = frame.sample_rate;
    in_channels_ = in_channels;
    in_mask_ = mask;
    out_rate_ = out_rate;
    out_channels_ = out_channels;
    return true;
}

com_ptr<media_sample> audio_converter::convert(AVFrame const& frame, std::int32_t rate, std::int32_t channels,
                                               std::int64_t time) {
    if (frame.nb_samples <= 0 || !prepare(frame, rate, channels)) return nullptr;
    // The resampler's output starts with what it held back from the frames before.
    next_time_ = time - swr_get_delay(resampler_, 1'000'000);
    // With 480 samples held back at 48 kHz, a frame at 1,000,000 µs gives output that starts at
    // 990,000 µs.
    return take(frame.extended_data, frame.nb_samples, next_time_);
}

com_ptr<media_sample> audio_converter::drain() {
    if (!resampler_) return nullptr;
    return take(nullptr, 0, next_time_);
}

com_ptr<media_sample> audio_converter::take(std::uint8_t const* const* input, int input_frames, std::int64_t time) {
    // This is an upper bound used to size the buffer; the count really converted is set through
    // filled below.
    int most_frames = swr_get_out_samples(resampler_, input_frames);
    if (most_frames <= 0) return nullptr;
    SampleInfo info;
    info.kind = SampleKind::Audio;
    info.timeMicroseconds = time;
    info.channels = out_channels_;
    info.sampleRate = out_rate_;
    std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(out_channels_);
    auto sample = make<media_sample>(info, frame_bytes * static_cast<std::size_t>(most_frames));
    // Packed float has all channels in one plane, so one pointer is enough.
    std::uint8_t* output[1] = {sample->bytes()};
    int frames = swr_convert(resampler_, output, most_frames, const_cast<std::uint8_t const**>(input), input_frames);
    // Zero is no error: the resampler may have kept all of the input for later.
    if (frames <= 0) return nullptr;
    info.frames = frames;
    // Widened before multiplying to avoid overflow. 1024 frames at 48 kHz give 21,333 µs, rounded
    // down; the loss does not add up across frames, as convert starts again from each frame's
    // time.
    info.durationMicroseconds = static_cast<std::int64_t>(frames) * 1'000'000 / out_rate_;
    sample->filled(info, frame_bytes * static_cast<std::size_t>(frames));
    next_time_ = time + info.durationMicroseconds;
    return sample;
}

}  // namespace quillmark
