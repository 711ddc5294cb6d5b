#pragma once

#include <cstdint>
#include <functional>

#include "components/quillmark/convert/sample.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/subtitles/subtitle_text.h"

namespace quillmark {

// Turns a decoded subtitle into the samples shown for it: each text as styled markup with its place,
// each bitmap as BGRA on the canvas it is placed on. A subtitle with nothing in it is an empty text,
// which takes away what was shown before.
class subtitle_converter {
public:
    // `header` is the decoder's script header (the styles its events name); the canvas is the size a
    // bitmap's place is given on when the decoder does not say (the video's coded size).
    // `video_quarter_turned`: the video is shown turned a quarter, so its shown picture has the
    // canvas's shape turned.
    subtitle_converter(std::string_view header, std::int32_t canvas_width, std::int32_t canvas_height,
                       bool video_quarter_turned = false);

    void convert(AVSubtitle const& subtitle, AVCodecContext const& context, std::int64_t time, std::int64_t duration,
                 std::function<void(com_ptr<media_sample>)> const& deliver) const;

private:
    com_ptr<media_sample> text(std::string_view event, std::int64_t time, std::int64_t duration) const;
    com_ptr<media_sample> bitmap(AVSubtitleRect const& rect, AVCodecContext const& context, std::int64_t time,
                                 std::int64_t duration) const;

    subtitle_styles styles_;
    std::int32_t canvas_width_;
    std::int32_t canvas_height_;
    bool video_quarter_turned_;
};

}  // namespace quillmark
