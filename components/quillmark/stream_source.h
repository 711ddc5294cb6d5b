#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "components/quillmark/cover/cover_art.h"
#include "components/quillmark/decode/decoding_pipeline.h"
#include "components/quillmark/preview/preview_maker.h"
#include "components/quillmark/ready_listener.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

// The media source the component hands out: a description of the media and its decoded samples. It
// opens the media on a thread of its own and then owns the demuxer and the decoders through its
// pipeline; Close, or its last release, ends an open still going and stops the decoding.
//
// Threads: its methods may be called from any thread (in the player, the playback engine's thread
// reads, seeks and closes, the UI thread chooses tracks); each takes the source's mutex only briefly.
// ReadSample waits for a sample, Close for the decoding threads to end. open() runs on the opening
// thread; the listener is told on that thread and the pipeline's. The creating thread waits in
// wait_for_open().
class stream_source : public runtime_class<stream_source, object_base, IMediaStreamSource, IMediaSourceNotices,
                                           IMediaSourceTracks, IMediaSourceSubtitleFiles, IMediaSourceCover,
                                           IMediaSourceWebPage, IMediaSourcePreviews, listed<IMediaSource>> {
public:
    static constexpr std::u16string_view class_name = u"Quillmark.QuillmarkMediaStreamSource";

    hresult GetDescription(MediaDescription* description) noexcept override;
    hresult SetOutputFormat(OutputFormat const& format) noexcept override;
    hresult TryReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept override;
    hresult ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept override;
    hresult Seek(std::int64_t positionMicroseconds) noexcept override;
    hresult SetSampleReadyListener(ISampleReadyListener* listener) noexcept override;
    hresult Close() noexcept override;
    hresult TakeNotice(hstring* text) noexcept override;
    hresult GetWebPage(WebPageInfo* info) noexcept override;
    hresult GetTrackCount(SampleKind kind, std::int32_t* count) noexcept override;
    hresult GetTrack(SampleKind kind, std::int32_t index, TrackInfo* info) noexcept override;
    hresult GetSelectedTrack(SampleKind kind, std::int32_t* index) noexcept override;
    hresult SelectTrack(SampleKind kind, std::int32_t index) noexcept override;
    hresult AddSubtitleFile(hstring const& path, std::int32_t* index) noexcept override;
    hresult GetCover(CoverInfo* info, std::uint8_t const** data, std::size_t* size) noexcept override;
    hresult GetPreview(std::int64_t positionMicroseconds, std::int32_t mostWidth, std::int32_t mostHeight,
                       PreviewInfo* info, std::uint8_t const** data, std::size_t* size) noexcept override;
    hresult SetPreviewReadyListener(IPreviewReadyListener* listener) noexcept override;

    enum class outcome { opening, opened, empty };
    // How the open stands after waiting for it up to `patience`: an open that failed by then raises
    // its error (but for a web page's, which the source tells as it tells which page it was); media
    // that holds nothing to play (with `audio_only`, no sound) is `empty`.
    outcome wait_for_open(std::chrono::milliseconds patience);

protected:
    stream_source(open_request request, bool audio_only);
    ~stream_source() override;

private:
    enum class stage { opening, opened, failed };

    // On the opening thread, which the destructor joins.
    void open(open_request request, bool audio_only);
    // The pipeline once the media opened; the open's failure raised; null while it still opens.
    decoding_pipeline* pipeline(std::unique_lock<std::mutex>& lock);
    // The pipeline to read samples of `kind` from: null once closed, or (`opening` set) while the open
    // goes on, unless `wait` waits for it to end.
    decoding_pipeline* reader(SampleKind kind, bool wait, bool& opening);
    // The tracks of a kind that can be chosen, once the media opened.
    std::vector<TrackInfo> const& tracks_of(SampleKind kind, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<interrupt_state> const interrupt_ = std::make_shared<interrupt_state>();

    std::mutex mutex_;
    std::condition_variable changed_;
    stage stage_ = stage::opening;
    bool empty_ = false;  // opened, with nothing to play
    bool closed_ = false;
    std::optional<hresult_error> failure_;
    std::optional<WebPageInfo> web_page_;  // once the address answered with a web page
    MediaDescription description_;
    std::vector<TrackInfo> audio_tracks_, subtitle_tracks_;
    track_decoder::options subtitle_options_;  // how the media's subtitles are decoded, for files added later
    std::optional<cover_art> cover_;               // set once, as the media opened
    std::unique_ptr<decoding_pipeline> pipeline_;  // once opened; never replaced
    std::optional<OutputFormat> format_;           // asked for before the media opened
    std::optional<std::int64_t> seek_;
    // Previews: how the media opens again for them (none for media without them), their maker once
    // one was asked for, and who hears they are ready.
    std::optional<open_request> preview_request_;
    std::shared_ptr<preview_maker> previews_;
    IPreviewReadyListener* previewListener_ = nullptr;
    std::mutex previewMutex_;
    com_ptr<media_sample> lastPreview_;

    // Shared with the pipeline's threads, which tell it through the callback they were given.
    std::shared_ptr<ready_listener> const listener_ = std::make_shared<ready_listener>();

    std::thread opener_;
};

}  // namespace quillmark
