#include "components/quillmark/subtitles/subtitle_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "components/quillmark/subtitles/bitmap_palette.h"

namespace quillmark {

namespace {

// The canvas DVD and DVB subtitles are drawn for when nothing else says.
constexpr std::int32_t standard_canvas_width = 720;
constexpr std::int32_t standard_canvas_height = 576;
// Bitmaps larger than any screen are not subtitles the player shows.
constexpr std::int32_t largest_bitmap_side = 8192;

SampleInfo subtitle_info(std::int64_t time, std::int64_t duration) {
    SampleInfo info;
    info.kind = SampleKind::Subtitle;
    info.timeMicroseconds = time;
    info.durationMicroseconds = std::max<std::int64_t>(0, duration);
    return info;
}

// A bitmap is drawn upright for the coded picture, which a quarter-turned video does not show that
// way: its canvas laid over the turned picture would stretch it tall and thin. It goes instead on a
// canvas of the shown picture's shape and the old one's width, so it keeps its shape and its width
// across the picture, and it keeps its distance from the edge it is nearer to (the bottom, for most).
void on_turned_picture(SampleInfo& info) {
    std::int32_t coded_height = info.canvasHeight;
    std::int64_t shown_height = std::llround(static_cast<double>(info.canvasWidth) * info.canvasWidth / coded_height);
    info.canvasHeight = static_cast<std::int32_t>(std::clamp<std::int64_t>(shown_height, info.height, 1 << 20));
    if (2 * info.top + info.height > coded_height)
        info.top = std::max(0, info.canvasHeight - (coded_height - info.top));
    info.top = std::min(info.top, info.canvasHeight - info.height);
}

}  // namespace

subtitle_converter::subtitle_converter(std::string_view header, std::int32_t canvas_width, std::int32_t canvas_height,
                                       bool video_quarter_turned)
    : styles_{header},
      canvas_width_{canvas_width},
      canvas_height_{canvas_height},
      video_quarter_turned_{video_quarter_turned} {}

void subtitle_converter::convert(AVSubtitle const& subtitle, AVCodecContext const& context, std::int64_t time,
                                 std::int64_t duration,
                                 std::function<void(com_ptr<media_sample>)> const& deliver) const {
    bool any = false;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        AVSubtitleRect const* rect = subtitle.rects[i];
        if (!rect) continue;
        com_ptr<media_sample> sample;
        if (rect->type == SUBTITLE_BITMAP)
            sample = bitmap(*rect, context, time, duration);
        else if (rect->type == SUBTITLE_ASS && rect->ass)
            sample = text(rect->ass, time, duration);
        else if (rect->type == SUBTITLE_TEXT && rect->text)
            // Plain text is the text field of an event whose other fields are empty.
            sample = text(",,,,,,,," + std::string{rect->text}, time, duration);
        if (!sample) continue;
        any = true;
        deliver(std::move(sample));
    }
    // Nothing to show (a bitmap stream's "clear", or text that shows nothing): what was shown goes.
    if (!any) deliver(text({}, time, duration));
}

com_ptr<media_sample> subtitle_converter::text(std::string_view event, std::int64_t time, std::int64_t duration) const {
    subtitle_text shown = event.empty() ? subtitle_text{} : event_to_markup(event, styles_);
    SampleInfo info = subtitle_info(time, duration);
    info.alignment = std::clamp(shown.alignment, 1, 9);
    auto sample = make<media_sample>(info, shown.markup.size());
    if (!shown.markup.empty()) std::memcpy(sample->bytes(), shown.markup.data(), shown.markup.size());
    return sample;
}

com_ptr<media_sample> subtitle_converter::bitmap(AVSubtitleRect const& rect, AVCodecContext const& context,
                                                 std::int64_t time, std::int64_t duration) const {
    if (rect.w <= 0 || rect.h <= 0 || rect.w > largest_bitmap_side || rect.h > largest_bitmap_side) return nullptr;
    if (!rect.data[0] || !rect.data[1] || rect.nb_colors <= 0 || rect.linesize[0] < rect.w) return nullptr;
    SampleInfo info = subtitle_info(time, duration);
    info.width = rect.w;
    info.height = rect.h;
    info.stride = rect.w * 4;
    info.left = rect.x;
    info.top = rect.y;
    // The canvas: the decoder's (PGS and DVB say it), else the video's, else the standard one; always
    // large enough to hold the bitmap.
    info.canvasWidth = context.width > 0 ? context.width : canvas_width_ > 0 ? canvas_width_ : standard_canvas_width;
    info.canvasHeight = context.height > 0   ? context.height
                        : canvas_height_ > 0 ? canvas_height_
                                             : standard_canvas_height;
    info.canvasWidth = std::max(info.canvasWidth, rect.x + rect.w);
    info.canvasHeight = std::max(info.canvasHeight, rect.y + rect.h);
    info.left = std::max(0, info.left);
    info.top = std::max(0, info.top);
    if (video_quarter_turned_) on_turned_picture(info);

    auto sample = make<media_sample>(info, static_cast<std::size_t>(info.stride) * rect.h);
    // The palette's entries are 32-bit ARGB words, which in memory on a little-endian machine are the
    // bytes B, G, R, A.
    std::uint32_t palette[256] = {};
    int colours = std::min(rect.nb_colors, 256);
    std::memcpy(palette, rect.data[1], static_cast<std::size_t>(colours) * 4);
    mend_palette(context.codec_id, context.width, context.height, palette, colours);
    auto* out = reinterpret_cast<std::uint32_t*>(sample->bytes());
    for (int y = 0; y < rect.h; ++y) {
        std::uint8_t const* row = rect.data[0] + static_cast<std::ptrdiff_t>(y) * rect.linesize[0];
        for (int x = 0; x < rect.w; ++x) out[static_cast<std::ptrdiff_t>(y) * rect.w + x] = palette[row[x]];
    }
    return sample;
}

}  // namespace quillmark
