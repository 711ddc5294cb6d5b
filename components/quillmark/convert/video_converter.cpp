#include "components/quillmark/convert/video_converter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "components/quillmark/decode/usable_cores.h"
#include "components/quillmark/libav/libav.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace quillmark {

namespace {

constexpr int largest_side = 16384;
constexpr unsigned most_scaling_threads = 4;

int clamp_side(long long side) { return static_cast<int>(std::clamp<long long>(side, 1, largest_side)); }

// An odd BGRA width makes swscale interpolate chroma in full, at about three times the cost of its
// usual path (1080p into 965 columns: 8 ms a picture against 2 ms). A picture at least this wide is
// scaled one column wider instead, and the extra column is left out by the stride: a sliver of under
// a third of a percent at the right edge.
constexpr int widen_odd_from = 320;

// swscale's SIMD conversion from 4:2:0 to BGRA writes whole runs of pixels, sixteen at a time with
// AVX2 and eight without. A row's last run goes past its width into the stride: where the stride has
// no room for it, the run is left unwritten (a stripe of stale bytes at the right edge of an 854-wide
// picture) or, on slice threads, lands on the first pixels of the next row, which another slice may
// have written already (dark ticks in the left columns of a slice's first row). Rows are spaced by
// whole sixteens of pixels.
constexpr std::size_t bgra_run = 16;
std::size_t bgra_stride(int width) {
    return (static_cast<std::size_t>(width) + bgra_run - 1) / bgra_run * bgra_run * 4;
}

// Copies the w x h BGRA picture `from` (rows `from_stride` bytes apart) into `to` as `shown` says:
// turned clockwise by a quarter, a half or three quarters, then mirrored left to right if it says so.
// The turned rows are packed (stride = 4 x width).
//
// Rows that stay rows are copied whole or pixel by pixel backwards. A quarter turn reads the
// picture's columns, one pixel a row: it goes in tiles whose source rows stay in the cache while the
// tile is written. At 1080p on two cores a quarter turn adds 1.2 ms a picture so (1.4 ms pixel by
// pixel in one pass), a mirror 0.4 ms (0.6 ms).
void turn(std::uint8_t const* from, int w, int h, std::size_t from_stride, picture_orientation shown,
          std::uint8_t* to) {
    auto pixel = [from, from_stride](int x, int y) {
        return from + static_cast<std::size_t>(y) * from_stride + static_cast<std::size_t>(x) * 4;
    };
    if (!shown.quarter_turned()) {
        bool half = shown.rotation == 180;
        bool backwards = half != shown.mirrored;
        std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = to + static_cast<std::size_t>(y) * row_bytes;
            std::uint8_t const* source = pixel(0, half ? h - 1 - y : y);
            if (!backwards) {
                std::memcpy(row, source, row_bytes);
                continue;
            }
            for (int x = 0; x < w; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, source + (w - 1 - x) * 4, 4);
        }
        return;
    }
    // The shown picture is h wide and w high. Its row y comes from the coded picture's column y
    // (after three quarters: w - 1 - y), read upwards for a clockwise quarter and downwards for three,
    // the other way when mirrored.
    int const out_w = h, out_h = w;
    bool const column_reversed = shown.rotation == 270;
    bool const upwards = (shown.rotation == 90) != shown.mirrored;
    constexpr int tile = 32;
    for (int y0 = 0; y0 < out_h; y0 += tile)
        for (int x0 = 0; x0 < out_w; x0 += tile)
            for (int y = y0; y < std::min(y0 + tile, out_h); ++y) {
                std::uint8_t* row = to + static_cast<std::size_t>(y) * out_w * 4;
                int column = column_reversed ? w - 1 - y : y;
                for (int x = x0; x < std::min(x0 + tile, out_w); ++x)
                    std::memcpy(row + static_cast<std::size_t>(x) * 4, pixel(column, upwards ? h - 1 - x : x), 4);
            }
}

// Converts `source` into the BGRA rows at `target`, `stride` bytes apart, of a picture of its size.
bool bgra_into(SwsContext* converter, AVFrame const& source, int width, int height, std::uint8_t* target,
               std::size_t stride) {
    // The scaler's threads write into the caller's bytes, lent to a frame that does not free them.
    frame_ptr scaled = make_frame();
    scaled->format = AV_PIX_FMT_BGRA;
    scaled->width = width;
    scaled->height = height;
    scaled->data[0] = target;
    scaled->linesize[0] = static_cast<int>(stride);
    scaled->buf[0] = av_buffer_create(
        target, stride * static_cast<std::size_t>(height), [](void*, std::uint8_t*) {}, nullptr, 0);
    if (!scaled->buf[0]) throw std::bad_alloc{};
    return sws_scale_frame(converter, scaled.get(), &source) >= 0;
}

}  // namespace

void display_size(int coded_width, int coded_height, AVRational sample_aspect, int rotation, int& width,
                  int& height) noexcept {
    long long w = coded_width;
    if (sample_aspect.num > 0 && sample_aspect.den > 0 && sample_aspect.num != sample_aspect.den)
        w = std::llround(static_cast<double>(coded_width) * sample_aspect.num / sample_aspect.den);
    width = clamp_side(w);
    height = clamp_side(coded_height);
    if (rotation == 90 || rotation == 270) std::swap(width, height);
}

video_converter::~video_converter() = default;

video_converter::scaler::~scaler() { sws_freeContext(context_); }

// swscale cuts a picture into slices for threads of its own, as many as the cores the process may use
// (up to four: a 1080p picture takes them about a millisecond each), unless told how many.
SwsContext* video_converter::scaler::get(int in_width, int in_height, int in_format, int out_width, int out_height,
                                         int out_format, picture_colour colour) {
    if (context_ && in_width == in_width_ && in_height == in_height_ && in_format == in_format_ &&
        out_width == out_width_ && out_height == out_height_ && out_format == out_format_ && colour == colour_)
        return context_;
    sws_freeContext(std::exchange(context_, nullptr));
    SwsContext* context = sws_alloc_context();
    if (!context) throw std::bad_alloc{};
    av_opt_set_int(context, "srcw", in_width, 0);
    av_opt_set_int(context, "srch", in_height, 0);
    av_opt_set_int(context, "src_format", in_format, 0);
    av_opt_set_int(context, "dstw", out_width, 0);
    av_opt_set_int(context, "dsth", out_height, 0);
    av_opt_set_int(context, "dst_format", out_format, 0);
    av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0);
    unsigned slices = threads ? threads : std::min(usable_cores(), most_scaling_threads);
    av_opt_set_int(context, "threads", static_cast<int>(slices), 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    // swscale reads every YUV picture with the BT.601 matrix unless told otherwise; it passes what it
    // is told on to its slice threads' contexts. RGB is full range.
    AVPixFmtDescriptor const* in = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(in_format));
    bool yuv_in = in && !(in->flags & AV_PIX_FMT_FLAG_RGB);
    if (out_format == AV_PIX_FMT_BGRA && yuv_in) {
        int const* rgb = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(context, sws_getCoefficients(colour.matrix), colour.full_range ? 1 : 0, rgb, 1, 0,
                                 1 << 16, 1 << 16);
    }
    context_ = context;
    in_width_ = in_width;
    in_height_ = in_height;
    in_format_ = in_format;
    out_width_ = out_width;
    out_height_ = out_height;
    out_format_ = out_format;
    colour_ = colour;
    return context_;
}

bool video_converter::resized_first(AVFrame const& frame, int width, int height) noexcept {
    bool planar_420 = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
    return planar_420 && (frame.width != width || frame.height != height);
}

AVFrame* video_converter::resized(AVFrame const& frame, int width, int height) {
    auto format = static_cast<AVPixelFormat>(frame.format);
    SwsContext* resizer = resizer_.get(frame.width, frame.height, format, width, height, format);
    if (!resizer) return nullptr;
    // Those of another size go once their samples let go of them.
    if (!resized_.empty() &&
        (resized_.front()->width != width || resized_.front()->height != height || resized_.front()->format != format))
        resized_.clear();
    AVFrame* target = nullptr;
    for (auto const& kept : resized_)
        if (av_frame_is_writable(kept.get())) {
            target = kept.get();
            break;
        }
    if (!target) {
        frame_ptr made = make_frame();
        made->width = width;
        made->height = height;
        made->format = format;
        if (av_frame_get_buffer(made.get(), 0) < 0) throw std::bad_alloc{};
        target = resized_.emplace_back(std::move(made)).get();
    }
    return sws_scale_frame(resizer, target, &frame) < 0 ? nullptr : target;
}

bool video_converter::scale_into(AVFrame const& frame, picture_colour colour, int width, int height,
                                 std::uint8_t* target, std::size_t stride) {
    AVFrame const* source = &frame;
    if (resized_first(frame, width, height) && !(source = resized(frame, width, height))) return false;
    SwsContext* converter =
        to_bgra_.get(source->width, source->height, source->format, width, height, AV_PIX_FMT_BGRA, colour);
    return converter && bgra_into(converter, *source, width, height, target, stride);
}

com_ptr<media_sample> video_converter::resized_sample(AVFrame const& frame, picture_colour colour,
                                                      SampleInfo const& info, int width, int height, std::size_t stride,
                                                      std::size_t size) {
    // Whether swscale converts these to BGRA is asked once a size, not of every picture: the stage's
    // lock is held by whoever converts a waiting picture meanwhile.
    std::array<int, 3> staged{width, height, frame.format};
    if (staged != staged_ || colour != stagedColour_) {
        std::lock_guard lock{stage_->mutex};
        if (!stage_->to_bgra.get(width, height, frame.format, width, height, AV_PIX_FMT_BGRA, colour)) return nullptr;
        staged_ = staged;
        stagedColour_ = colour;
    }
    AVFrame* resized_frame = resized(frame, width, height);
    if (!resized_frame) return nullptr;
    std::shared_ptr<AVFrame> waiting{av_frame_clone(resized_frame), [](AVFrame* held) { av_frame_free(&held); }};
    if (!waiting) throw std::bad_alloc{};
    auto fill = [stage = stage_, waiting, colour, width, height, stride](std::uint8_t* buffer) {
        std::lock_guard lock{stage->mutex};
        SwsContext* converter =
            stage->to_bgra.get(width, height, waiting->format, width, height, AV_PIX_FMT_BGRA, colour);
        // The same conversion was set up when the picture was resized: what fails now is memory.
        if (!converter || !bgra_into(converter, *waiting, width, height, buffer, stride)) throw std::bad_alloc{};
    };
    return make<media_sample>(info, size, pool_, std::move(fill));
}

com_ptr<media_sample> video_converter::convert(AVFrame const& decoded, AVRational sample_aspect, std::int32_t width,
                                               std::int32_t height, std::int64_t time, std::int64_t duration) {
    if (decoded.width <= 0 || decoded.height <= 0) return nullptr;
    AVFrame const& frame = chain_.prepare(decoded);
    // The picture as it came out of the chain, kept with the sample so that it can be made again at
    // the video's own size (a screenshot): the decoder's own buffer, referenced, not copied.
    std::shared_ptr<AVFrame> original{av_frame_clone(&frame), [](AVFrame* kept) { av_frame_free(&kept); }};
    if (!original) throw std::bad_alloc{};
    auto again = [original, sample_aspect, orientation = orientation_, time, duration] {
        video_converter own{orientation};
        return own.convert(*original, sample_aspect, 0, 0, time, duration);
    };
    // Read from the picture as decoded: one resized ahead keeps neither its tags nor its size.
    picture_colour const colour = colour_of(frame);
    int shown_w = 0, shown_h = 0;
    display_size(frame.width, frame.height, sample_aspect, orientation_.rotation, shown_w, shown_h);
    int out_w = width, out_h = height;
    if (out_w <= 0 && out_h <= 0) {
        out_w = shown_w;
        out_h = shown_h;
    } else if (out_w <= 0) {
        out_w = clamp_side(std::llround(static_cast<double>(out_h) * shown_w / shown_h));
    } else if (out_h <= 0) {
        out_h = clamp_side(std::llround(static_cast<double>(out_w) * shown_h / shown_w));
    }
    bool quarter = orientation_.quarter_turned();
    int scaled_w = quarter ? out_h : out_w;
    int scaled_h = quarter ? out_w : out_h;
    int swscale_w = scaled_w % 2 == 1 && scaled_w >= widen_odd_from ? scaled_w + 1 : scaled_w;
    // The same holds for an odd height once resized: swscale converts 4:2:0 to BGRA two rows at a time
    // with SIMD, else in C. The row scaled beyond the picture is left out.
    int swscale_h = scaled_h % 2 == 1 && scaled_h >= widen_odd_from && resized_first(frame, swscale_w, scaled_h)
                        ? scaled_h + 1
                        : scaled_h;

    std::size_t scaled_stride = bgra_stride(swscale_w);
    std::size_t scaled_size = scaled_stride * static_cast<std::size_t>(swscale_h);
    SampleInfo info;
    info.kind = SampleKind::Video;
    info.timeMicroseconds = time;
    info.durationMicroseconds = duration;
    info.width = out_w;
    info.height = out_h;
    info.stride = orientation_.upright() ? static_cast<std::int32_t>(scaled_stride) : out_w * 4;
    std::size_t size = static_cast<std::size_t>(info.stride) * out_h;
    if (orientation_.upright() && resized_first(frame, swscale_w, swscale_h)) {
        auto sample = resized_sample(frame, colour, info, swscale_w, swscale_h, scaled_stride, scaled_size);
        if (sample) {
            sample->filled(info, size);
            sample->at_own_size(std::move(again));
        }
        return sample;
    }
    auto sample = make<media_sample>(info, orientation_.upright() ? scaled_size : size, pool_);
    sample->filled(info, size);

    std::uint8_t* target = sample->bytes();
    if (!orientation_.upright()) {
        if (turning_size_ < scaled_size) {
            turning_ = std::make_unique_for_overwrite<std::uint8_t[]>(scaled_size + 64);
            turning_size_ = scaled_size;
        }
        target = turning_.get();
    }
    if (!scale_into(frame, colour, swscale_w, swscale_h, target, scaled_stride)) return nullptr;

    // Pictures are opaque: a stream's own alpha is not shown.
    AVPixFmtDescriptor const* described = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (described && (described->flags & AV_PIX_FMT_FLAG_ALPHA))
        for (std::size_t alpha = 3; alpha < scaled_size; alpha += 4) target[alpha] = 255;

    if (!orientation_.upright()) turn(target, scaled_w, scaled_h, scaled_stride, orientation_, sample->bytes());
    sample->at_own_size(std::move(again));
    return sample;
}

}  // namespace quillmark
