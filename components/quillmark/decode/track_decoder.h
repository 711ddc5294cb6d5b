#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/quillmark/convert/audio_converter.h"
#include "components/quillmark/convert/video_converter.h"
#include "components/quillmark/decode/deinterlacer.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/sound/loudness_filter.h"
#include "components/quillmark/sound/tempo_filter.h"
#include "components/quillmark/subtitles/subtitle_converter.h"

namespace quillmark {

// One stream's decoder and the converter to the output format. Opened while the media is created, so a
// stream without a working decoder is known then; used by the stream's decoding thread afterwards.
class track_decoder {
public:
    // Takes a sample; answers false when decoding should stop handing samples over (a seek, a close).
    using sink = std::function<bool(com_ptr<media_sample>)>;

    struct options {
        bool low_latency = false;
        // Subtitles: the canvas a bitmap is placed on when its stream does not say (the video's
        // coded size), whether the video is shown turned a quarter from that, and the encoding of a
        // text that is not UTF-8 (empty: it is).
        std::int32_t canvas_width = 0;
        std::int32_t canvas_height = 0;
        bool video_quarter_turned = false;
        std::string text_encoding;
    };

    // Opens the stream's decoder: the error of the decoder that cannot open. `media_start` is the time
    // that counts as zero, in microseconds.
    track_decoder(AVFormatContext* format, AVStream* stream, SampleKind kind, options const& how,
                  std::int64_t media_start);
    track_decoder(track_decoder const&) = delete;
    track_decoder& operator=(track_decoder const&) = delete;

    SampleKind kind() const noexcept { return kind_; }
    int stream_index() const noexcept { return stream_->index; }
    AVStream const* stream() const noexcept { return stream_; }
    AVFormatContext const* format() const noexcept { return format_; }
    picture_orientation orientation() const noexcept { return orientation_; }
    // Whether the stream says its pictures are interlaced (a field order); frames flagged interlaced
    // are deinterlaced also where it does not.
    bool interlaced() const noexcept { return interlaced_stream_; }

    // Decodes one packet, or drains the decoder for a null packet, handing every sample to `deliver`
    // but those that end before `drop_before` (microseconds). Damaged packets are skipped, as players do.
    void decode(AVPacket const* packet, OutputFormat const& format, std::int64_t drop_before, sink const& deliver);
    // Forgets everything held: the stream goes on from elsewhere.
    void flush() noexcept;

    // Whether the stream had packets but none of them decoded; the code of the last failure.
    bool nothing_decoded() const noexcept { return delivered_ == 0 && failures_ > 0; }
    int last_failure() const noexcept { return last_failure_; }

private:
    // The sound at the speed asked, its pitch kept; the sample itself at the usual speed.
    com_ptr<media_sample> at_speed(com_ptr<media_sample> sample, double speed);
    com_ptr<media_sample> drain_speed();
    // The sound evened out when that is asked; the sample itself when not. Null while the filter holds it.
    com_ptr<media_sample> evened(com_ptr<media_sample> sample, bool on);
    com_ptr<media_sample> drain_loudness();
    void decode_subtitle(AVPacket const* packet, std::int64_t drop_before, sink const& deliver);
    bool receive_all(OutputFormat const& format, std::int64_t drop_before, sink const& deliver);
    // The frame's time and length, in microseconds from the start of the media.
    std::pair<std::int64_t, std::int64_t> timing(AVFrame const& frame) const;
    com_ptr<media_sample> convert(AVFrame const& frame, OutputFormat const& format, std::int64_t time,
                                  std::int64_t duration);
    std::int64_t time_of(std::int64_t timestamp) const noexcept;
    // Whether the frame goes through the deinterlacer; marks it interlaced where only its stream says so.
    bool to_deinterlace(AVFrame& frame, OutputFormat const& format);
    // The deinterlacer's pictures, converted and handed over; false when `deliver` said stop.
    bool deinterlace(AVFrame* frame, std::int64_t time, std::int64_t duration, OutputFormat const& format,
                     std::int64_t drop_before, sink const& deliver);

    AVFormatContext* format_;
    AVStream* stream_;
    SampleKind kind_;
    codec_context_ptr context_;
    frame_ptr frame_ = make_frame();
    std::int64_t media_start_;
    picture_orientation orientation_;
    video_converter pictures_;
    deinterlacer deinterlacer_;
    bool interlaced_stream_ = false;  // its field order says interlaced
    bool top_field_first_ = true;     // in the order it says
    bool flags_frames_ = false;       // its decoder flagged a frame interlaced: it flags them all
    audio_converter sound_;
    std::unique_ptr<subtitle_converter> subtitles_;
    tempo_filter tempo_;
    bool tempo_running_ = false;   // sound went through the filter since the last flush
    double tempo_speed_ = 1;       // the speed the filter last played at
    std::int64_t tempo_time_ = 0;  // the media time where the filter's next sound starts
    std::int32_t tempo_rate_ = 0, tempo_channels_ = 0;
    std::vector<float> tempo_out_;
    bool low_latency_ = false;
    loudness_filter loudness_;
    std::int64_t loudness_time_ = 0;    // the media time of the first frame the leveller took
    std::int64_t loudness_frames_ = 0;  // the frames it gave since
    std::int32_t loudness_rate_ = 0, loudness_channels_ = 0;
    std::vector<float> loudness_out_;
    std::int64_t next_time_ = 0;  // where a frame without a timestamp goes
    std::int64_t frame_step_ = 1'000'000;  // a picture's time: one before a seek's position is kept whole
    std::uint64_t delivered_ = 0;
    std::uint64_t failures_ = 0;
    int last_failure_ = 0;
};

// How the stream's pictures are shown upright, from its display matrix.
picture_orientation stream_orientation(AVStream const* stream) noexcept;

}  // namespace quillmark
