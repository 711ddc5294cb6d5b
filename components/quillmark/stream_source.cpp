/*
 * Opens media on a thread of its own and serves its samples, tracks, cover and previews. The
 * constructor starts open, which builds decoders and a pipeline and publishes them under mutex_; a
 * format or position asked for earlier is kept and handed over then. Calls find the pipeline
 * through pipeline or reader, which throw the error of a failed open and give null for an
 * unfinished one. Once set, the pipeline is not replaced, so reads use it outside the lock. Close
 * cancels the open and wakes waiting readers, and the destructor then joins the thread.
 */
#include "components/quillmark/stream_source.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "components/quillmark/chapters/chapter_list.h"
#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/open/open_options.h"
#include "components/quillmark/open/web_page.h"
#include "components/quillmark/subtitles/sidecar_subtitles.h"
#include "components/quillmark/subtitles/subtitle_file.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translatable;
using platform::foundation::translated;
using platform::foundation::translated_with;

// Bounds for what SetOutputFormat accepts, the bounds included: a side of 16384 passes, 16385 does
// not.
constexpr std::int32_t largest_picture_side = 16384;
constexpr std::int32_t most_channels = 64;
constexpr std::int32_t highest_rate = 768'000;

// The streams of one kind, the one libav ranks best first.
std::vector<AVStream*> candidates(AVFormatContext* format, AVMediaType type) {
    std::vector<AVStream*> streams;
    // Negative when there is no such stream. No index equals it then, and the loop takes what it
    // finds in file order.
    int best = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (best >= 0) streams.push_back(format->streams[best]);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != type || static_cast<int>(i) == best) continue;
        // A cover picture is not a video stream.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        streams.push_back(stream);
    }
    // libav can rank a cover picture best when there is no other video. Only the stream pushed
    // first can be one, since the loop skips the others.
    if (!streams.empty() && (streams.front()->disposition & AV_DISPOSITION_ATTACHED_PIC))
        streams.erase(streams.begin());
    return streams;
}

// The streams of the kind whose decoder opens, libav's best first, up to `most`; empty when none does.
// A stream that is refused (no decoder, pictures too large to show) leaves its reason in `refused`,
// for when nothing else plays.
std::vector<std::unique_ptr<track_decoder>> decodable(media_input& input, AVMediaType type, SampleKind kind,
                                                      track_decoder::options const& how,
                                                      std::optional<hresult_error>& refused,
                                                      std::size_t most = SIZE_MAX) {
    std::vector<std::unique_ptr<track_decoder>> found;
    for (AVStream* stream : candidates(input.format(), type)) {
        // Counts the decoders that opened, not the streams tried: with most at 1, a best stream
        // that is refused gives way to the next one.
        if (found.size() == most) break;
        // Only an hresult_error counts as a refusal, and the first one is kept. Anything else,
        // such as running out of memory, ends the open.
        try {
            found.push_back(std::make_unique<track_decoder>(input.format(), stream, kind, how, input.start_time()));
        } catch (hresult_error const& error) {
            // Not decodable: the next one may be.
            if (!refused) refused = error;
        }
    }
    return found;
}

// Tracks are offered in the media's own order.
void in_stream_order(std::vector<std::unique_ptr<track_decoder>>& decoders) {
    std::stable_sort(decoders.begin(), decoders.end(),
                     [](auto const& a, auto const& b) { return a->stream_index() < b->stream_index(); });
}

// Which of the tracks plays at the start: the first flagged default, else `fallback`.
int flagged_default(std::vector<std::unique_ptr<track_decoder>> const& decoders, int fallback) {
    for (std::size_t i = 0; i < decoders.size(); ++i)
        if (decoders[i]->stream()->disposition & AV_DISPOSITION_DEFAULT) return static_cast<int>(i);
    return fallback;
}

// What a track is coded as, in the words a track menu uses.
hstring format_of(AVStream const* stream) {
    AVCodecParameters const* codec = stream->codecpar;
    static constexpr std::pair<AVCodecID, char const*> known[] = {
        {AV_CODEC_ID_SUBRIP, "SubRip"},
        {AV_CODEC_ID_SRT, "SubRip"},
        {AV_CODEC_ID_ASS, "ASS"},
        {AV_CODEC_ID_SSA, "SSA"},
        {AV_CODEC_ID_MOV_TEXT, "Timed Text"},
        {AV_CODEC_ID_WEBVTT, "WebVTT"},
        {AV_CODEC_ID_MICRODVD, "MicroDVD"},
        {AV_CODEC_ID_HDMV_PGS_SUBTITLE, "PGS"},
        {AV_CODEC_ID_DVB_SUBTITLE, "DVB"},
        {AV_CODEC_ID_DVD_SUBTITLE, "DVD"},
        {AV_CODEC_ID_AAC, "AAC"},
        {AV_CODEC_ID_MP3, "MP3"},
        {AV_CODEC_ID_AC3, "AC-3"},
        {AV_CODEC_ID_EAC3, "E-AC-3"},
        {AV_CODEC_ID_DTS, "DTS"},
        {AV_CODEC_ID_OPUS, "Opus"},
        {AV_CODEC_ID_VORBIS, "Vorbis"},
        {AV_CODEC_ID_FLAC, "FLAC"},
        {AV_CODEC_ID_TRUEHD, "TrueHD"},
    };
    std::string text;
    for (auto [id, name] : known)
        if (codec->codec_id == id) text = name;
    // Codecs outside the table go by libav's own short name, such as pcm_s16le.
    if (text.empty()) {
        AVCodecDescriptor const* descriptor = avcodec_descriptor_get(codec->codec_id);
        text = descriptor ? descriptor->name : "unknown";
    }
    // Sound adds its layout: AAC with two channels reads AAC stereo. If the layout cannot be
    // described, the codec's name stands alone.
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->ch_layout.nb_channels > 0) {
        char layout[64] = {};
        if (av_channel_layout_describe(&codec->ch_layout, layout, sizeof layout) > 0) text += std::string{" "} + layout;
    }
    return hstring::from_utf8(text);
}

TrackInfo describe_track(track_decoder const& decoder, bool external) {
    AVStream const* stream = decoder.stream();
    TrackInfo info;
    // und is the ISO 639 code for an undetermined language, so the field stays empty for it as for
    // a missing tag.
    if (auto const* language = av_dict_get(stream->metadata, "language", nullptr, 0); language && language->value)
        if (std::string_view{language->value} != "und") info.language = hstring::from_utf8(language->value);
    if (auto const* title = av_dict_get(stream->metadata, "title", nullptr, 0); title && title->value)
        info.title = hstring::from_utf8(title->value);
    // A file beside the media is known by its name.
    if (external && info.title.empty() && decoder.format()->url) {
        // file:/films/night.srt gives night.srt. With no colon, find gives npos, and adding 1
        // wraps round to 0, so the whole text is kept.
        std::string_view url{decoder.format()->url};
        info.title = hstring::from_utf8(std::filesystem::path{url.substr(url.find(':') + 1)}.filename().string());
    }
    info.format = format_of(stream);
    info.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    info.isForced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
    info.isExternal = external;
    return info;
}

// The media's file when it is a local one: where its subtitle files may lie.
std::optional<std::filesystem::path> local_file(open_request const& request) {
    if (request.stream) {
        // A stream counts as a file only when it can name its path. One that cannot, or that gives
        // an empty path, has no folder to look in.
        auto named = request.stream.try_as<platform::storage::INamedStream>();
        hstring path;
        if (!named || failed(named->Path(&path))) {
            (void)GetRestrictedErrorInfo();
            return std::nullopt;
        }
        if (path.empty()) return std::nullopt;
        return std::filesystem::path{path.to_utf8()};
    }
    // Media over the network has no files beside it that the player could read.
    if (request.address.empty() || request.network) return std::nullopt;
    // With an error_code, a path that cannot be examined counts as no local file instead of
    // throwing.
    std::error_code error;
    std::filesystem::path path{request.address};
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

// A tag of the media: its own, else (Ogg keeps its tags with the streams) a played stream's. Elsewhere
// a track's own title names only the track.
hstring tag_of(AVFormatContext* format, std::vector<track_decoder const*> const& decoders, char const* key) {
    AVDictionaryEntry const* tag = av_dict_get(format->metadata, key, nullptr, 0);
    // Only Ogg looks further than the container's tags. open lists the sound before the picture,
    // so the sound's tag wins when both have one.
    bool per_stream = format->iformat && std::string_view{format->iformat->name} == "ogg";
    for (auto it = decoders.begin(); per_stream && !tag && it != decoders.end(); ++it)
        tag = av_dict_get((*it)->stream()->metadata, key, nullptr, 0);
    return tag && tag->value ? hstring::from_utf8(tag->value) : hstring{};
}

// The media as the chosen tracks make it.
MediaDescription describe(media_input& input, std::vector<track_decoder const*> const& decoders) {
    MediaDescription description;
    AVFormatContext* format = input.format();
    for (auto const* decoder : decoders) {
        AVStream const* stream = decoder->stream();
        AVCodecParameters const* codec = stream->codecpar;
        if (decoder->kind() == SampleKind::Subtitle) continue;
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
            // An unknown aspect comes as 0/1, and the description then keeps the values it started
            // with.
            if (aspect.num > 0 && aspect.den > 0) {
                av_reduce(&video.aspectNumerator, &video.aspectDenominator, aspect.num, aspect.den, INT32_MAX);
            }
            AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
            video.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
            video.rotation = decoder->orientation().rotation;
            video.mirrored = decoder->orientation().mirrored;
            // What the decoder found goes first. Only a stream that states it is progressive is
            // called so; the rest stay unknown.
            video.scan = decoder->interlaced()                          ? VideoScan::Interlaced
                         : codec->field_order == AV_FIELD_PROGRESSIVE ? VideoScan::Progressive
                                                                      : VideoScan::Unknown;
        }
    }
    description.durationMicroseconds = input.duration();
    description.canSeek = input.can_seek();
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
    // Started in the body, when the members that open uses are initialised. The request moves into
    // the thread, so nothing in it refers to the constructor's parameter.
    opener_ = std::thread{
        [this, request = std::move(request), audio_only]() mutable { open(std::move(request), audio_only); }};
}

stream_source::~stream_source() {
    // Close comes first because its cancel ends an open that waits on the media, which the join
    // would otherwise sit out. The join has to come before the members go, since the thread
    // reaches them through this.
    Close();
    if (opener_.joinable()) opener_.join();
}

// Runs on opener_. It works on locals without the lock and publishes them at the end in one locked
// step, so other threads find either an unfinished open or a complete result; a throw before that
// step discards the locals and ends in the failed stage. web_page_ is the exception: it is set as
// soon as the page is recognised.
void stream_source::open(open_request request, bool audio_only) {
    try {
        // A subtitle file opened as media has nothing to play: the message says where it belongs.
        if (auto file = local_file(request); file && is_subtitle_file(*file))
            throw hresult_error{E_INVALIDARG,
                                hstring::from_utf8(translated_with("\u201C%s\u201D is a subtitle file: drop it on a "
                                                                   "playing video, or use Load subtitle file\u2026 in "
                                                                   "the tracks menu.",
                                                                   {file->filename().string()}))};
        // The first open consumes the options it knows; media found on a web page opens with them all.
        std::shared_ptr<open_options> unused_options = request.options->copy();
        std::unique_ptr<media_input> input;
        std::optional<web_page_media> page;
        // How the media opens again for its previews: as it opened here, a file by its path.
        open_request again = request;
        // The copied request still shares its options with the first one; it gets its own here,
        // before media_input consumes them.
        again.options = request.options->copy();
        try {
            input = std::make_unique<media_input>(request, interrupt_);
        } catch (web_page_found const&) {
            {
                // Published before the page is resolved, so that GetWebPage and wait_for_open
                // still know of the page if resolve_web_page throws.
                std::lock_guard lock{mutex_};
                web_page_ = WebPageInfo{hstring::from_utf8(request.address), {}};
            }
            web_page_answer answer = resolve_web_page(request.address, *unused_options, *interrupt_);
            {
                // Stored before the page's media is tried, so the entries remain if that media
                // does not open.
                std::lock_guard lock{mutex_};
                for (auto const& entry : answer.entries) web_page_->entries.push_back(hstring::from_utf8(entry));
            }
            page = std::move(answer.media);
            open_request media = request;
            media.address = page->url;
            media.options = unused_options;
            // The media answers to the headers and cookies the page gave yt-dlp.
            if (!page->headers.empty()) media.options->set_default("headers", page->headers.c_str());
            if (!page->cookies.empty()) media.options->set_default("cookies", page->cookies.c_str());
            again = media;
            again.options = media.options->copy();
            // The copy for the previews is taken above, before this open consumes the options. A
            // second web_page_found leaves this handler and fails the open; it is not resolved in
            // turn.
            input = std::make_unique<media_input>(media, interrupt_);
        }
        std::optional<hresult_error> refused;
        track_decoder::options how;
        how.low_latency = request.low_latency;
        // Sound and picture share one refused, which keeps the first reason, so a refused sound
        // stream is reported ahead of a refused picture.
        auto audio = decodable(*input, AVMEDIA_TYPE_AUDIO, SampleKind::Audio, how, refused);
        std::vector<std::unique_ptr<track_decoder>> video;
        if (!audio_only) {
            video = decodable(*input, AVMEDIA_TYPE_VIDEO, SampleKind::Video, how, refused, 1);  // the best plays
        }
        std::unique_ptr<decoding_pipeline> pipeline;
        MediaDescription description;
        std::vector<TrackInfo> audio_tracks, subtitle_tracks;
        std::optional<cover_art> cover;
        if (!audio.empty() || !video.empty()) {
            std::vector<std::unique_ptr<track_decoder>> subtitles;
            std::vector<decoding_pipeline::external_track> sidecars;
            if (!audio_only) {
                if (!video.empty()) {
                    // Set once the video is chosen and before the subtitle decoders are made.
                    // AddSubtitleFile later uses the same values through subtitle_options_.
                    how.canvas_width = video.front()->stream()->codecpar->width;
                    how.canvas_height = video.front()->stream()->codecpar->height;
                    how.video_quarter_turned = video.front()->orientation().quarter_turned();
                }
                std::optional<hresult_error> ignored;  // media plays without subtitles it cannot show
                subtitles = decodable(*input, AVMEDIA_TYPE_SUBTITLE, SampleKind::Subtitle, how, ignored);
                if (auto file = local_file(request)) sidecars = sidecar_subtitles(*file, how);
            }
            // libav's best sound (the first decodable one) plays unless the media flags another as its default.
            int best = audio.empty() ? -1 : audio.front()->stream_index();
            // best is remembered as a stream index because sorting moves the positions. If libav
            // ranks stream 3 first, the sound arrives as 3, 1, 2 and is sorted to 1, 2, 3:
            // best_audio becomes 2, unless a flagged track replaces it.
            in_stream_order(audio);
            int best_audio = 0;
            for (std::size_t i = 0; i < audio.size(); ++i)
                if (audio[i]->stream_index() == best) best_audio = static_cast<int>(i);
            best_audio = flagged_default(audio, best_audio);
            // Subtitles: the track flagged default, else a file beside the media, else the only
            // track when it is forced (what must be read, such as a foreign line); else none.
            in_stream_order(subtitles);
            std::size_t const embedded_subtitles = subtitles.size();
            int shown = flagged_default(subtitles, -1);
            // Files beside the media are numbered after the embedded tracks: with two embedded and
            // neither flagged, the first file is track 2.
            if (shown < 0 && !sidecars.empty()) shown = static_cast<int>(subtitles.size());
            if (shown < 0 && subtitles.size() == 1 && (subtitles[0]->stream()->disposition & AV_DISPOSITION_FORCED))
                shown = 0;

            std::vector<std::unique_ptr<track_decoder>> decoders;
            // Appending kind by kind keeps the stream order within each kind, which the numbers in
            // best_audio and shown count on.
            for (auto* kind : {&audio, &video, &subtitles})
                for (auto& decoder : *kind) decoders.push_back(std::move(decoder));
            // Only the streams with a track are demuxed; the rest (and with audio_only, the video) are skipped.
            AVFormatContext* format = input->format();
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                bool chosen = std::any_of(decoders.begin(), decoders.end(), [i](auto const& decoder) {
                    return decoder->stream_index() == static_cast<int>(i);
                });
                format->streams[i]->discard = chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            }
            // The reference stays good after the move below: ownership passes to the pipeline,
            // while the object stays where it is.
            media_input& opened = *input;
            // The pipeline's threads tell the listener they share, not the source.
            pipeline = std::make_unique<decoding_pipeline>(std::move(input), std::move(decoders), std::move(sidecars),
                                                           request.low_latency,
                                                           [listener = listener_] { listener->tell(); });
            // Selected before playing is gathered, because the description and its tags cover only
            // the tracks that are selected.
            pipeline->select(SampleKind::Audio, best_audio);
            pipeline->select(SampleKind::Subtitle, shown);
            std::vector<track_decoder const*> playing;
            for (SampleKind kind : {SampleKind::Audio, SampleKind::Video}) {
                auto of_kind = pipeline->tracks(kind);
                int selected = pipeline->selected(kind);
                if (selected >= 0) playing.push_back(of_kind[static_cast<std::size_t>(selected)]);
            }
            description = describe(opened, playing);
            description.title = tag_of(opened.format(), playing, "title");
            description.artist = tag_of(opened.format(), playing, "artist");
            if (description.artist.empty()) description.artist = tag_of(opened.format(), playing, "album_artist");
            description.album = tag_of(opened.format(), playing, "album");
            // Media from a web page is known by the page's title, and its length by the page's word
            // when the stream has none.
            if (page && description.title.empty()) description.title = hstring::from_utf8(page->title);
            if (page && description.durationMicroseconds == 0) description.durationMicroseconds = page->duration;
            cover = find_cover(opened.format(), local_file(request));
            description.name = name_of(request);
            // Comes after the page's duration was filled in, since the chapters are worked out
            // with the length.
            description.chapters = chapters_of(opened.format(), description.durationMicroseconds);
            for (auto const* decoder : pipeline->tracks(SampleKind::Audio))
                audio_tracks.push_back(describe_track(*decoder, false));
            // The length of the list so far tells where a track came from: with two embedded, the
            // entries made at lengths 0 and 1 are embedded, and those from 2 on are files.
            for (auto const* decoder : pipeline->tracks(SampleKind::Subtitle))
                subtitle_tracks.push_back(describe_track(*decoder, subtitle_tracks.size() >= embedded_subtitles));
        } else if (refused) {
            // Nothing plays and a stream was refused: its reason says more than the general
            // message below.
            throw *refused;
        }
        std::lock_guard lock{mutex_};
        if (!pipeline) {
            // Makes wait_for_open answer empty instead of throwing. failure_ is needed all the
            // same, since pipeline throws it in the failed stage.
            empty_ = true;
            failure_ = hresult_error{
                E_FAIL, hstring::from_utf8(audio_only ? translated("The media has no sound the player can play.")
                                                      : translated("The media holds nothing the player can play."))};
            stage_ = stage::failed;
        } else {
            description_ = std::move(description);
            if (description_.hasVideo && description_.canSeek && description_.durationMicroseconds > 0) {
                // The previews do not read from the caller's stream: it is replaced by the path of
                // its file. A stream without one leaves preview_request_ unset, and GetPreview
                // then answers S_FALSE.
                if (!again.stream) {
                    preview_request_ = std::move(again);
                } else if (auto file = local_file(again)) {
                    again.stream = nullptr;
                    again.address = file->string();
                    preview_request_ = std::move(again);
                }
            }
            audio_tracks_ = std::move(audio_tracks);
            subtitle_tracks_ = std::move(subtitle_tracks);
            cover_ = std::move(cover);
            subtitle_options_ = how;
            pipeline_ = std::move(pipeline);
            // What was asked for while the media opened is applied before the lock is let go, so a
            // newer call that finds the pipeline cannot be overridden by an older request.
            if (format_) pipeline_->set_output_format(*format_);
            if (seek_) pipeline_->seek(*seek_);
            // Close sets closed_ and afterwards looks for pipeline_, both under the lock. Either
            // it finds the pipeline published here, or closed_ is already seen here, so the
            // pipeline is closed whichever thread comes first.
            if (closed_) pipeline_->close();
            stage_ = stage::opened;
        }
    } catch (...) {
        hresult_error failure = failure_in_flight();
        // A text read as an address on a guess says so: the user may have meant a file.
        if (!request.guessed_from.empty())
            failure = hresult_error{failure.code(),
                                    hstring::from_utf8(translated_with(
                                        "There is no file \u201C%s\u201D, and as %s: %s",
                                        {request.guessed_from, request.address, failure.message().to_utf8()}))};
        // The lock taken in the try block was released as the exception left it, so taking it
        // again does not deadlock.
        std::lock_guard lock{mutex_};
        failure_ = failure;
        stage_ = stage::failed;
    }
    // Reached after success and failure alike, with the lock released: readers blocked in reader
    // wake up, and the listener's owner learns that there is a sample or an error to fetch.
    changed_.notify_all();
    listener_->tell();
}

// Waits for at most patience and answers opening when the time runs out, so the caller can go on
// and learn the outcome from the source later.
stream_source::outcome stream_source::wait_for_open(std::chrono::milliseconds patience) {
    std::unique_lock lock{mutex_};
    changed_.wait_for(lock, patience, [&] { return stage_ != stage::opening; });
    if (stage_ == stage::opening) return outcome::opening;
    // A web page that did not play fails through the source, which tells which page it was.
    if (stage_ == stage::failed && web_page_) return outcome::opening;
    if (empty_) return outcome::empty;
    if (failure_) throw *failure_;
    return outcome::opened;
}

// The unnamed parameter makes a caller show that it has a lock; mutex_ has to be held. Throws the
// stored error after a failed open, and null means that the media is still opening.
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
        // Zero passes for the sizes, the sample rate and the channels: only negative values and
        // those past the bounds are refused.
        if (format.videoWidth < 0 || format.videoHeight < 0 || format.videoWidth > largest_picture_side ||
            format.videoHeight > largest_picture_side)
            throw hresult_invalid_argument{u"The picture size is not one the player can make."};
        if (format.audioSampleRate < 0 || format.audioSampleRate > highest_rate || format.audioChannels < 0 ||
            format.audioChannels > most_channels)
            throw hresult_invalid_argument{u"The sound format is not one the player can make."};
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        // 0.5 and 2 themselves pass.
        if (!(format.playbackRate >= 0.5 && format.playbackRate <= 2))
            throw hresult_invalid_argument{u"The player plays media from half to twice its speed."};
        std::unique_lock lock{mutex_};
        // Until there is a pipeline only the latest format is kept, and open hands it over.
        if (auto* decoding = pipeline(lock))
            decoding->set_output_format(format);
        else
            format_ = format;
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// Finds the pipeline for a read and tells apart the two reasons for having none: null with opening
// false means closed, null with opening true means the open is not done, which can happen only
// without wait. The lock is released on return, so a read that blocks in the pipeline does not
// keep Close or Seek from taking it.
decoding_pipeline* stream_source::reader(SampleKind kind, bool wait, bool& opening) {
    if (kind != SampleKind::Audio && kind != SampleKind::Video && kind != SampleKind::Subtitle)
        throw hresult_invalid_argument{u"There are audio, video and subtitle samples only."};
    std::unique_lock lock{mutex_};
    // closed_ is part of the condition so that Close frees a waiting reader even before the open
    // has ended.
    if (wait) changed_.wait(lock, [&] { return closed_ || stage_ != stage::opening; });
    opening = false;
    // Tested before pipeline is called, so a source closed after a failed open answers without a
    // sample instead of throwing the error.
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
        // S_FALSE tells the caller to try again later. A closed source gives S_OK with a null
        // sample, so nobody goes on waiting for it.
        if (!decoding) return opening ? S_FALSE : S_OK;
        // try_read reports through ready whether it had an answer; detach then hands the sample's
        // reference to the caller, who has to release it.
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
        // reader waits out the opening here, so null means closed: the call answers S_OK with a
        // null sample.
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
            // Calls made while the media opens overwrite one another, and the last position
            // counts. A negative one has become 0 by now.
            seek_ = position;
            return S_OK;
        }
        if (!description_.canSeek)
            throw hresult_illegal_method_call{
                hstring::from_utf8(translated("The player cannot move to another position in this media."))};
        decoding->seek(position);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::SetSampleReadyListener(ISampleReadyListener* listener) noexcept {
    // Does not take mutex_: listener_ has its own lock, and set waits there for a tell in
    // progress, so the former listener may go once this returns.
    listener_->set(listener);
    return S_OK;
}

hresult stream_source::Close() noexcept {
    {
        std::lock_guard lock{mutex_};
        // Set under the mutex that reader waits with, so a reader cannot test closed_, miss the
        // notification that follows and then sleep on.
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
    std::shared_ptr<preview_maker> previews;
    {
        // Moved out under the lock and dropped after it, so the maker does not end with mutex_
        // held. closed_ is already set, which keeps GetPreview from making another.
        std::lock_guard lock{mutex_};
        previews = std::move(previews_);
    }
    previews.reset();  // tells its thread to stop, without waiting for it
    return S_OK;
}

// The reference points into the source's own list, which AddSubtitleFile can grow on another
// thread, so a caller uses it only while it still holds the lock.
std::vector<TrackInfo> const& stream_source::tracks_of(SampleKind kind, std::unique_lock<std::mutex>& lock) {
    if (kind != SampleKind::Audio && kind != SampleKind::Subtitle)
        throw hresult_invalid_argument{u"Only sound and subtitles come in tracks to choose from."};
    if (!pipeline(lock) && !empty_) throw hresult_error{E_PENDING, u"The media is still opening."};
    return kind == SampleKind::Audio ? audio_tracks_ : subtitle_tracks_;
}

hresult stream_source::GetTrackCount(SampleKind kind, std::int32_t* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    try {
        std::unique_lock lock{mutex_};
        *count = static_cast<std::int32_t>(tracks_of(kind, lock).size());
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::GetTrack(SampleKind kind, std::int32_t index, TrackInfo* info) noexcept {
    if (!info) return E_POINTER;
    try {
        std::unique_lock lock{mutex_};
        auto const& tracks = tracks_of(kind, lock);
        if (index < 0 || static_cast<std::size_t>(index) >= tracks.size())
            throw hresult_invalid_argument{u"The media has no such track."};
        *info = tracks[static_cast<std::size_t>(index)];
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::GetSelectedTrack(SampleKind kind, std::int32_t* index) noexcept {
    if (!index) return E_POINTER;
    *index = -1;
    try {
        std::unique_lock lock{mutex_};
        // Called for its checks alone: it refuses kinds that have no tracks to choose from and
        // throws while the media opens, with index still at -1.
        tracks_of(kind, lock);
        if (pipeline_) *index = pipeline_->selected(kind);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::SelectTrack(SampleKind kind, std::int32_t index) noexcept {
    try {
        std::unique_lock lock{mutex_};
        auto const& tracks = tracks_of(kind, lock);
        int lowest = kind == SampleKind::Subtitle ? -1 : 0;  // sound cannot be turned off by its track
        // The size is cast to a signed number because -1 is allowed for subtitles, to show none:
        // compared with an unsigned size, it would turn into a huge number and be refused.
        if (index < lowest || index >= static_cast<std::int32_t>(tracks.size()))
            throw hresult_invalid_argument{u"The media has no such track."};
        if (pipeline_) pipeline_->select(kind, index);
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// Works in two locked steps with the slow read between them: the first checks the state and copies
// the options, the second adds the track. The pipeline cannot have gone in between, since it is
// not replaced once set, but another call may have added a file, so the index is taken only in the
// second step. A failure before that leaves it at -1.
hresult stream_source::AddSubtitleFile(hstring const& path, std::int32_t* index) noexcept {
    if (!index) return E_POINTER;
    *index = -1;
    try {
        std::filesystem::path file{path.to_utf8()};
        track_decoder::options how;
        {
            std::unique_lock lock{mutex_};
            if (!pipeline(lock)) throw hresult_error{E_PENDING, u"The media is still opening."};
            if (closed_) throw hresult_illegal_method_call{u"The media was closed."};
            if (!description_.hasVideo)
                throw hresult_illegal_method_call{hstring::from_utf8(translated_with(
                    "\u201C%s\u201D cannot be shown: the media has no picture to show subtitles over.",
                    {file.filename().string()}))};
            how = subtitle_options_;
        }
        // Read outside the lock: the file may be slow to come (a network folder).
        decoding_pipeline::external_track track = read_subtitle_file(file, how);
        // Described while track still owns its decoder, which the move below gives away.
        TrackInfo info = describe_track(*track.decoder, true);
        // Held over both additions, so that two calls cannot mix theirs and leave the lists in
        // different orders.
        std::unique_lock lock{mutex_};
        // The index the pipeline gives is the one the source's list gives: both add at the end.
        *index = pipeline_->add_external(std::move(track));
        subtitle_tracks_.push_back(std::move(info));
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::GetCover(CoverInfo* info, std::uint8_t const** data, std::size_t* size) noexcept {
    if (!info || !data || !size) return E_POINTER;
    *info = {};
    *data = nullptr;
    *size = 0;
    try {
        std::unique_lock lock{mutex_};
        if (!pipeline(lock) && !empty_) return E_PENDING;
        // Media without a cover is no error: the outputs stay cleared.
        if (!cover_) return S_FALSE;
        // Set before the pipeline was and never changed after: the bytes stay where they are.
        info->format = cover_->format;
        info->width = cover_->width;
        info->height = cover_->height;
        *data = cover_->bytes.data();
        *size = cover_->bytes.size();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// Makes the preview_maker on the first call that can use one, then asks it for the picture outside
// mutex_. E_PENDING covers both an unfinished open and a picture that is not ready yet; S_FALSE
// means there is none to wait for, because the source was closed, the media does not suit previews
// or the maker has no picture.
hresult stream_source::GetPreview(std::int64_t positionMicroseconds, std::int32_t mostWidth, std::int32_t mostHeight,
                                  PreviewInfo* info, std::uint8_t const** data, std::size_t* size) noexcept {
    if (!info || !data || !size) return E_POINTER;
    *info = {};
    *data = nullptr;
    *size = 0;
    try {
        std::shared_ptr<preview_maker> maker;
        {
            std::lock_guard lock{mutex_};
            if (stage_ == stage::opening) return E_PENDING;
            if (closed_ || !preview_request_) return S_FALSE;
            if (!previews_) {
                previews_ = std::make_shared<preview_maker>(*preview_request_, description_.durationMicroseconds);
                // Passes on a listener that was set before the maker existed;
                // SetPreviewReadyListener itself reaches a maker that is already there.
                previews_->set_listener(previewListener_);
            }
            // This second reference keeps the maker alive should Close drop previews_ while the
            // call below runs.
            maker = previews_;
        }
        com_ptr<media_sample> picture;
        PreviewInfo made;
        switch (maker->get(positionMicroseconds, mostWidth, mostHeight, made, picture)) {
            case preview_maker::answer::pending: return E_PENDING;
            case preview_maker::answer::none: return S_FALSE;
            case preview_maker::answer::ready: break;
        }
        std::uint8_t const* bytes = nullptr;
        std::size_t length = 0;
        check_hresult(picture->GetData(&bytes, &length));
        std::lock_guard lock{previewMutex_};
        lastPreview_ = picture;  // its bytes stay valid until the next call
        *info = made;
        *data = bytes;
        *size = length;
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult stream_source::SetPreviewReadyListener(IPreviewReadyListener* listener) noexcept {
    std::lock_guard lock{mutex_};
    previewListener_ = listener;
    if (previews_) previews_->set_listener(listener);
    return S_OK;
}

hresult stream_source::GetWebPage(WebPageInfo* info) noexcept {
    if (!info) return E_POINTER;
    *info = {};
    std::lock_guard lock{mutex_};
    // Known as soon as the page is recognised, so the answer can be S_OK while the media still
    // opens, with no entries until the page is resolved. It stays after a failed open.
    if (web_page_) {
        *info = *web_page_;
        return S_OK;
    }
    return stage_ == stage::opening ? E_PENDING : S_FALSE;
}

hresult stream_source::TakeNotice(hstring* text) noexcept {
    if (!text) return E_POINTER;
    *text = {};
    try {
        decoding_pipeline* decoding = nullptr;
        {
            std::lock_guard lock{mutex_};
            // Read directly and not through pipeline, so a failed open does not throw its error
            // here. The notice itself is then taken outside the lock.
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
