#include "components/quillmark/stream_source.h"

#include <algorithm>

namespace quillmark {

namespace {

constexpr std::int32_t largest_picture_side = 16384;
constexpr std::int32_t most_channels = 64;
constexpr std::int32_t highest_rate = 768'000;

// The streams of one kind, the one libav ranks best first.
std::vector<AVStream*> candidates(AVFormatContext* format, AVMediaType type) {
    std::vector<AVStream*> streams;
    int best = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (best >= 0) streams.push_back(format->streams[best]);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != type || static_cast<int>(i) == best) continue;
        // A cover picture is not a video stream.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        streams.push_back(stream);
    }
    if (!streams.empty() && (streams.front()->disposition & AV_DISPOSITION_ATTACHED_PIC))
        streams.erase(streams.begin());
    return streams;
}

// The first stream of the kind whose decoder opens; null when none does.
std::unique_ptr<track_decoder> first_decodable(media_input& input, AVMediaType type, SampleKind kind,
                                               bool low_latency) {
    for (AVStream* stream : candidates(input.format(), type)) {
        try {
            return std::make_unique<track_decoder>(input.format(), stream, kind, low_latency, input.start_time());
        } catch (hresult_error const&) {
            // Not decodable: the next one may be.
        }
    }
    return nullptr;
}

hstring title_of(AVFormatContext* format, std::vector<std::unique_ptr<track_decoder>> const& decoders) {
    AVDictionaryEntry const* title = av_dict_get(format->metadata, "title", nullptr, 0);
    // Some containers (Ogg) keep their tags with the streams.
    for (auto it = decoders.begin(); !title && it != decoders.end(); ++it)
        title = av_dict_get((*it)->stream()->metadata, "title", nullptr, 0);
    return title && title->value ? hstring::from_utf8(title->value) : hstring{};
}

MediaDescription describe(media_input& input, std::vector<std::unique_ptr<track_decoder>> const& decoders) {
    MediaDescription description;
    AVFormatContext* format = input.format();
    for (auto const& decoder : decoders) {
        AVStream const* stream = decoder->stream();
        AVCodecParameters const* codec = stream->codecpar;
        if (decoder->kind() == SampleKind::Audio) {
            description.hasAudio = true;
            description.audio.sampleRate = codec->sample_rate;
            description.audio.channels = codec->ch_layout.nb_channels;
        } else {
            description.hasVideo = true;
            auto& video = description.video;
            video.width = codec->width;
            video.height = codec->height;
            AVRational aspect = av_guess_sample_aspect_ratio(format, const_cast<AVStream*>(stream), nullptr);
            if (aspect.num > 0 && aspect.den > 0) {
                av_reduce(&video.aspectNumerator, &video.aspectDenominator, aspect.num, aspect.den, INT32_MAX);
            }
            AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
            video.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
            video.rotation = decoder->rotation();
        }
    }
    description.durationMicroseconds = input.duration();
    description.canSeek = input.can_seek();
    description.title = title_of(format, decoders);
    return description;
}

// Where the media came from, in words a user recognises: the address as it was given, or the name a
// stream knows for itself.
hstring name_of(open_request const& request) {
    if (!request.address.empty()) return hstring::from_utf8(request.address);
    auto named = request.stream.try_as<platform::storage::INamedStream>();
    if (!named) return {};
    hstring name;
    if (failed(named->Name(&name))) {
        (void)GetRestrictedErrorInfo();  // the name is a nicety: playing goes on without it
        return {};
    }
    return name;
}

}  // namespace

com_ptr<stream_source> open_source(open_request const& request, bool audio_only) {
    auto input = std::make_unique<media_input>(request);
    std::vector<std::unique_ptr<track_decoder>> decoders;
    if (auto audio = first_decodable(*input, AVMEDIA_TYPE_AUDIO, SampleKind::Audio, request.low_latency))
        decoders.push_back(std::move(audio));
    if (audio_only && decoders.empty()) return nullptr;
    if (!audio_only) {
        if (auto video = first_decodable(*input, AVMEDIA_TYPE_VIDEO, SampleKind::Video, request.low_latency))
            decoders.push_back(std::move(video));
    }
    if (decoders.empty()) return nullptr;

    // Only the chosen streams are demuxed; the rest (and with audio_only, the video) are skipped.
    AVFormatContext* format = input->format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        bool chosen = std::any_of(decoders.begin(), decoders.end(),
                                  [i](auto const& decoder) { return decoder->stream_index() == static_cast<int>(i); });
        format->streams[i]->discard = chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    MediaDescription description = describe(*input, decoders);
    description.name = name_of(request);
    auto pipeline = std::make_unique<decoding_pipeline>(std::move(input), std::move(decoders), request.low_latency);
    return make<stream_source>(std::move(description), std::move(pipeline));
}

stream_source::stream_source(MediaDescription description, std::unique_ptr<decoding_pipeline> pipeline)
    : description_{std::move(description)}, pipeline_{std::move(pipeline)} {}

stream_source::~stream_source() = default;  // the pipeline stops and joins its threads

hresult stream_source::GetDescription(MediaDescription* description) noexcept {
    if (!description) return E_POINTER;
    try {
        *description = description_;
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::SetOutputFormat(OutputFormat const& format) noexcept {
    try {
        if (format.videoWidth < 0 || format.videoHeight < 0 || format.videoWidth > largest_picture_side ||
            format.videoHeight > largest_picture_side)
            throw hresult_invalid_argument{u"The picture size is not one the player can make."};
        if (format.audioSampleRate < 0 || format.audioSampleRate > highest_rate || format.audioChannels < 0 ||
            format.audioChannels > most_channels)
            throw hresult_invalid_argument{u"The sound format is not one the player can make."};
        pipeline_->set_output_format(format);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    try {
        if (kind != SampleKind::Audio && kind != SampleKind::Video)
            throw hresult_invalid_argument{u"There are audio and video samples only."};
        *sample = com_ptr<IMediaStreamSample>{pipeline_->read(kind)}.detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::Seek(std::int64_t positionMicroseconds) noexcept {
    try {
        if (!description_.canSeek)
            throw hresult_illegal_method_call{u"The player cannot move to another position in this media."};
        pipeline_->seek(std::max<std::int64_t>(0, positionMicroseconds));
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::Close() noexcept {
    pipeline_->close();
    return S_OK;
}

}  // namespace quillmark
