#include "components/quillmark/stream_source.h"

#include <algorithm>

#include "components/quillmark/av_error.h"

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

// The first stream of the kind whose decoder opens; null when none does. A stream that is refused (no
// decoder, pictures too large to show) leaves its reason in `refused`, for when nothing else plays.
std::unique_ptr<track_decoder> first_decodable(media_input& input, AVMediaType type, SampleKind kind, bool low_latency,
                                               std::optional<hresult_error>& refused) {
    for (AVStream* stream : candidates(input.format(), type)) {
        try {
            return std::make_unique<track_decoder>(input.format(), stream, kind, low_latency, input.start_time());
        } catch (hresult_error const& error) {
            // Not decodable: the next one may be.
            if (!refused) refused = error;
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

stream_source::stream_source(open_request request, bool audio_only) {
    opener_ = std::thread{
        [this, request = std::move(request), audio_only]() mutable { open(std::move(request), audio_only); }};
}

stream_source::~stream_source() {
    Close();
    if (opener_.joinable()) opener_.join();
}

void stream_source::open(open_request request, bool audio_only) {
    try {
        auto input = std::make_unique<media_input>(request, interrupt_);
        std::vector<std::unique_ptr<track_decoder>> decoders;
        std::optional<hresult_error> refused;
        if (auto audio = first_decodable(*input, AVMEDIA_TYPE_AUDIO, SampleKind::Audio, request.low_latency, refused))
            decoders.push_back(std::move(audio));
        if (!audio_only) {
            if (auto video =
                    first_decodable(*input, AVMEDIA_TYPE_VIDEO, SampleKind::Video, request.low_latency, refused))
                decoders.push_back(std::move(video));
        }
        if (decoders.empty() && refused) throw *refused;
        std::unique_ptr<decoding_pipeline> pipeline;
        MediaDescription description;
        if (!decoders.empty()) {
            // Only the chosen streams are demuxed; the rest (and with audio_only, the video) are skipped.
            AVFormatContext* format = input->format();
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                bool chosen = std::any_of(decoders.begin(), decoders.end(), [i](auto const& decoder) {
                    return decoder->stream_index() == static_cast<int>(i);
                });
                format->streams[i]->discard = chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            }
            description = describe(*input, decoders);
            description.name = name_of(request);
            pipeline = std::make_unique<decoding_pipeline>(std::move(input), std::move(decoders), request.low_latency,
                                                           [this] { tell_ready(); });
        }
        std::lock_guard lock{mutex_};
        if (!pipeline) {
            empty_ = true;
            failure_ = hresult_error{E_FAIL, audio_only ? u"The media has no sound the player can play."
                                                        : u"The media holds nothing the player can play."};
            stage_ = stage::failed;
        } else {
            description_ = std::move(description);
            pipeline_ = std::move(pipeline);
            if (format_) pipeline_->set_output_format(*format_);
            if (seek_) pipeline_->seek(*seek_);
            if (closed_) pipeline_->close();
            stage_ = stage::opened;
        }
    } catch (...) {
        hresult_error failure = failure_in_flight();
        // A text read as an address on a guess says so: the user may have meant a file.
        if (!request.guessed_from.empty())
            failure =
                hresult_error{failure.code(),
                              hstring::from_utf8("There is no file \u201C" + request.guessed_from + "\u201D, and as " +
                                                 request.address + ": " + failure.message().to_utf8())};
        std::lock_guard lock{mutex_};
        failure_ = failure;
        stage_ = stage::failed;
    }
    changed_.notify_all();
    tell_ready();
}

stream_source::outcome stream_source::wait_for_open(std::chrono::milliseconds patience) {
    std::unique_lock lock{mutex_};
    changed_.wait_for(lock, patience, [&] { return stage_ != stage::opening; });
    if (stage_ == stage::opening) return outcome::opening;
    if (empty_) return outcome::empty;
    if (failure_) throw *failure_;
    return outcome::opened;
}

void stream_source::tell_ready() noexcept {
    std::lock_guard lock{listener_mutex_};
    if (listener_) listener_->SampleReady();
}

decoding_pipeline* stream_source::pipeline(std::unique_lock<std::mutex>&) {
    if (stage_ == stage::failed) throw *failure_;
    return pipeline_.get();
}

hresult stream_source::GetDescription(MediaDescription* description) noexcept {
    if (!description) return E_POINTER;
    try {
        std::unique_lock lock{mutex_};
        if (!pipeline(lock)) return E_PENDING;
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
        std::unique_lock lock{mutex_};
        if (auto* decoding = pipeline(lock))
            decoding->set_output_format(format);
        else
            format_ = format;
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

decoding_pipeline* stream_source::reader(SampleKind kind, bool wait, bool& opening) {
    if (kind != SampleKind::Audio && kind != SampleKind::Video)
        throw hresult_invalid_argument{u"There are audio and video samples only."};
    std::unique_lock lock{mutex_};
    if (wait) changed_.wait(lock, [&] { return closed_ || stage_ != stage::opening; });
    opening = false;
    if (closed_) return nullptr;
    decoding_pipeline* decoding = pipeline(lock);
    opening = !decoding;
    return decoding;
}

hresult stream_source::TryReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    try {
        bool opening = false;
        decoding_pipeline* decoding = reader(kind, false, opening);
        if (!decoding) return opening ? S_FALSE : S_OK;
        bool ready = false;
        *sample = com_ptr<IMediaStreamSample>{decoding->try_read(kind, ready)}.detach();
        return ready ? S_OK : S_FALSE;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    try {
        bool opening = false;
        if (decoding_pipeline* decoding = reader(kind, true, opening))
            *sample = com_ptr<IMediaStreamSample>{decoding->read(kind)}.detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::Seek(std::int64_t positionMicroseconds) noexcept {
    try {
        std::unique_lock lock{mutex_};
        auto* decoding = pipeline(lock);
        std::int64_t position = std::max<std::int64_t>(0, positionMicroseconds);
        if (!decoding) {
            seek_ = position;
            return S_OK;
        }
        if (!description_.canSeek)
            throw hresult_illegal_method_call{u"The player cannot move to another position in this media."};
        decoding->seek(position);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::SetSampleReadyListener(ISampleReadyListener* listener) noexcept {
    std::lock_guard lock{listener_mutex_};
    listener_ = listener;
    return S_OK;
}

hresult stream_source::Close() noexcept {
    {
        std::lock_guard lock{mutex_};
        closed_ = true;
    }
    changed_.notify_all();
    interrupt_->cancel();  // ends an open that waits on the media
    // Once opened the pipeline is never replaced, so it can be closed outside the lock, which its
    // threads' notices take.
    decoding_pipeline* decoding = nullptr;
    {
        std::lock_guard lock{mutex_};
        decoding = pipeline_.get();
    }
    if (decoding) decoding->close();
    return S_OK;
}

hresult stream_source::TakeNotice(hstring* text) noexcept {
    if (!text) return E_POINTER;
    *text = {};
    try {
        decoding_pipeline* decoding = nullptr;
        {
            std::lock_guard lock{mutex_};
            decoding = pipeline_.get();
        }
        std::optional<std::string> notice = decoding ? decoding->take_notice() : std::nullopt;
        if (!notice) return S_FALSE;
        *text = hstring::from_utf8(*notice);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace quillmark
