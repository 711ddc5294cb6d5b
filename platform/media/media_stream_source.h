#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/media_source.h"

// What a media-source component's source offers the playback engine: a description of its streams
// and decoded samples on request. Components live in modules of their own, so every operation
// answers with a code; each may be called from any thread.
namespace platform::media {

enum class SampleKind : std::int32_t { Audio = 0, Video = 1, Subtitle = 2 };

struct AudioStreamInfo {
    std::int32_t sampleRate = 0;  // Hz
    std::int32_t channels = 0;
};

// How a video stream says its pictures were taken: whole (progressive) or as two fields each, half a
// frame apart (interlaced). Unknown where it does not say, though its frames may.
enum class VideoScan : std::int32_t { Unknown = 0, Progressive = 1, Interlaced = 2 };

struct VideoStreamInfo {
    std::int32_t width = 0;  // coded size, in pixels
    std::int32_t height = 0;
    std::int32_t aspectNumerator = 1;  // sample (pixel) aspect ratio
    std::int32_t aspectDenominator = 1;
    double frameRate = 0;          // frames per second; 0 when unknown
    std::int32_t rotation = 0;     // degrees clockwise to show the picture upright: 0, 90, 180 or 270
    bool mirrored = false;         // shown flipped left to right once turned
    VideoScan scan = VideoScan::Unknown;
};

// A named part of the media, as a film's scenes or a book's chapters are marked in it.
struct ChapterInfo {
    std::int64_t startMicroseconds = 0;
    std::int64_t endMicroseconds = 0;  // where the next begins, or the media ends
    hstring title;                     // from its tags; empty when it has none
};

struct MediaDescription {
    bool hasAudio = false;
    bool hasVideo = false;
    AudioStreamInfo audio;
    VideoStreamInfo video;
    std::int64_t durationMicroseconds = 0;  // 0: unknown (a live stream)
    bool canSeek = false;
    hstring title;  // from the media's tags; empty when it has none
    hstring artist;  // from the media's tags (the album's artist when no other is named); empty when none
    hstring album;   // from the media's tags; empty when it has none
    hstring name;   // the file's name or the address it was opened from; empty when unknown
    // The media's chapters in time order, none starting where another does; empty when it has none.
    std::vector<ChapterInfo> chapters;
};

// How the engine wants its samples: video as BGRA pixels (blue, green, red, alpha bytes; alpha 255)
// of this size, audio as interleaved 32-bit floats at this rate and channel count. Zero keeps the
// stream's own value (for video: its display size, aspect ratio and rotation applied).
struct OutputFormat {
    std::int32_t videoWidth = 0;
    std::int32_t videoHeight = 0;
    std::int32_t audioSampleRate = 0;
    std::int32_t audioChannels = 0;
    // How fast the media plays, 0.5 to 2 (1 as it was made): sound comes with its pitch kept and as
    // many frames fewer or more; every sample's time and duration stay the media's own.
    double playbackRate = 1;
    // Interlaced pictures are made whole, a picture for each field (25 interlaced frames a second play
    // as 50 pictures, each with its own time and half the length); progressive ones are untouched.
    bool deinterlace = true;
    // Loud and quiet passages are brought to one loudness, the sound never above full scale; every
    // sample keeps the media's own time (the sound is held back while the leveller looks ahead). Off,
    // the sound is as decoded; so it is from a source opened for low latency, which the look-ahead
    // would delay by seconds.
    bool evenLoudness = false;
};

struct SampleInfo {
    SampleKind kind = SampleKind::Audio;
    std::int64_t timeMicroseconds = 0;      // presentation time from the start of the media
    std::int64_t durationMicroseconds = 0;
    // Video: the picture's size and the bytes from one row to the next.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    // Audio: frames (one sample per channel each), channels and rate.
    std::int32_t frames = 0;
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    // Subtitles, shown from their time for their duration (0: until the next of their track).
    // - Text (`width` 0): UTF-8 lines apart by '\n', with the markup <b>, <i>, <u>, <s> and
    //   <span foreground="#rrggbb"> well nested, and '&', '<', '>' written &amp; &lt; &gt;. Placed on
    //   the picture as on a telephone keypad by `alignment`: 1-3 along the bottom, 4-6 across the
    //   middle, 7-9 along the top. An empty text takes away what its track showed.
    // - A picture: BGRA rows (alpha not premultiplied) of width by height, with its top-left corner at
    //   (left, top) of a canvas canvasWidth by canvasHeight that is laid over the whole video picture
    //   as shown (turned, when the video is: the bitmap itself always comes upright).
    std::int32_t alignment = 2;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
};

struct IMediaStreamSample : virtual IInspectable {
    static constexpr guid iid = parse_guid("0C3BDEF8-8828-4286-92DE-226D9A07C24C");
    virtual hresult GetInfo(SampleInfo* info) noexcept = 0;
    // The sample's bytes; they stay valid while the sample lives.
    virtual hresult GetData(std::uint8_t const** data, std::size_t* size) noexcept = 0;

protected:
    ~IMediaStreamSample() = default;
};

// A picture sample made again at the video's own size: its display size (the pixels' aspect ratio
// applied), upright as shown, in the same colours as the sample itself, whatever size the sample
// was asked at; what a screenshot keeps. Found on a video sample with QueryInterface; asked from
// any thread, while the sample lives.
struct IMediaStreamSampleAtOwnSize : virtual IInspectable {
    static constexpr guid iid = parse_guid("5E2A9C47-1B8D-4F63-A0E5-7C3D9B1F8E24");
    // A new BGRA sample of the same picture at that size, with the same time and duration.
    virtual hresult GetAtOwnSize(IMediaStreamSample** picture) noexcept = 0;

protected:
    ~IMediaStreamSampleAtOwnSize() = default;
};

// Told by a source that something it could not give before may be ready now: a sample, or its
// description once the media opened. Called on the source's own threads.
struct ISampleReadyListener {
    virtual void SampleReady() noexcept = 0;

protected:
    ~ISampleReadyListener() = default;
};

struct IMediaStreamSource : IMediaSource {
    static constexpr guid iid = parse_guid("B48E1510-4118-49FF-9B48-C5FF53541473");

    // E_PENDING while the media is still opening (the listener hears when that ends); the open's
    // error, with a message for a person, when it failed.
    virtual hresult GetDescription(MediaDescription* description) noexcept = 0;
    // Applies to the samples decoded from now on.
    virtual hresult SetOutputFormat(OutputFormat const& format) noexcept = 0;
    // The next sample of that kind when one is decoded, without waiting: S_OK with the sample; S_FALSE
    // and null when none is ready yet (the listener hears when one may be); S_OK and null at the end
    // of the stream. A failure while playing (a broken connection, a stream that ends before its
    // announced length) is answered as its error, with a message for a person.
    virtual hresult TryReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept = 0;
    // The same, waiting until a sample is decoded or the stream ended.
    virtual hresult ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept = 0;
    // Continues from the position: the samples read next are the ones that are heard or seen there
    // (decoded from the key frame before it, those before it dropped). A read that waits on the
    // media is given up for it.
    virtual hresult Seek(std::int64_t positionMicroseconds) noexcept = 0;
    // Who hears that samples are ready; null for nobody. Once it returned, the previous listener is
    // not called any more.
    virtual hresult SetSampleReadyListener(ISampleReadyListener* listener) noexcept = 0;
    // Ends opening and decoding and wakes every waiting read, which then answers the end of its
    // stream. A source also ends its decoding when its last reference goes.
    virtual hresult Close() noexcept = 0;

protected:
    ~IMediaStreamSource() = default;
};

// One of the media's audio or subtitle tracks, as a person picks it.
struct TrackInfo {
    hstring language;  // from its tags, as written there ("eng", "de"); empty when untagged
    hstring title;     // from its tags; empty when it has none
    hstring format;    // what it is coded as, in a few words ("SubRip", "AAC")
    bool isDefault = false;
    bool isForced = false;
    bool isExternal = false;  // a subtitle file (beside the media, or added), not a track inside it
};

// The tracks a source can play of a kind, and the one it plays. Audio always plays one when it has
// any; subtitles may play none. Asked from any thread.
struct IMediaSourceTracks : virtual IInspectable {
    static constexpr guid iid = parse_guid("9D4C2B61-7E35-4F08-A1B9-3C6E8F0D5A27");

    // E_PENDING while the media is still opening.
    virtual hresult GetTrackCount(SampleKind kind, std::int32_t* count) noexcept = 0;
    virtual hresult GetTrack(SampleKind kind, std::int32_t index, TrackInfo* info) noexcept = 0;
    // -1 when none plays.
    virtual hresult GetSelectedTrack(SampleKind kind, std::int32_t* index) noexcept = 0;
    // The samples of that kind come from this track from the next seek on, which the caller makes to
    // where playback is; -1 plays no subtitles. E_INVALIDARG for a track the kind does not have.
    virtual hresult SelectTrack(SampleKind kind, std::int32_t index) noexcept = 0;

protected:
    ~IMediaSourceTracks() = default;
};

// Subtitle files added by hand to the media that plays. Asked from any thread.
struct IMediaSourceSubtitleFiles : virtual IInspectable {
    static constexpr guid iid = parse_guid("3F1B6D84-92A7-4C5E-8B0D-E47A1C9F2B36");

    // Reads the file at the path (SubRip .srt, ASS/SSA .ass and .ssa, WebVTT .vtt, MicroDVD .sub,
    // known by the name's extension) whole and adds it as a subtitle track, external and named after
    // the file, after the others; `index` is its index among the subtitle tracks. It is not chosen:
    // SelectTrack shows it. E_PENDING while the media is still opening; a file that cannot be read or
    // holds no subtitles, or media without pictures, fails with a message for a person naming the
    // file, and the tracks stay as they were.
    virtual hresult AddSubtitleFile(hstring const& path, std::int32_t* index) noexcept = 0;

protected:
    ~IMediaSourceSubtitleFiles() = default;
};

// What a source may tell besides its samples: something a person should learn about the media that
// does not end its playback (a piece of a stream that could not be loaded, a file that ends long
// before its announced length). Asked from any thread.
struct IMediaSourceNotices : virtual IInspectable {
    static constexpr guid iid = parse_guid("6A0E3D52-41C7-4E1B-9F3A-2D8C5B7E9A14");

    // The notice given since the last call, once: S_OK and its text; S_FALSE and an empty text when
    // there is none.
    virtual hresult TakeNotice(hstring* text) noexcept = 0;

protected:
    ~IMediaSourceNotices() = default;
};

// How a cover's bytes are encoded: as the file a picture viewer would open.
enum class CoverFormat : std::int32_t { Jpeg = 0, Png = 1 };

struct CoverInfo {
    CoverFormat format = CoverFormat::Jpeg;
    std::int32_t width = 0;  // in pixels, as it decodes
    std::int32_t height = 0;
};

// The picture that stands for the media, as a record's cover does: the one attached inside it, else a
// picture file beside a local file (cover.jpg, folder.png, ...). Only a picture that decodes is
// offered. Asked from any thread.
struct IMediaSourceCover : virtual IInspectable {
    static constexpr guid iid = parse_guid("E5B7A3C1-2F84-4D6E-B0A9-71C3D8E4F592");

    // E_PENDING while the media is still opening; S_FALSE and no bytes when it has no cover. The
    // bytes are the encoded picture, whole; they stay valid while the source lives.
    virtual hresult GetCover(CoverInfo* info, std::uint8_t const** data, std::size_t* size) noexcept = 0;

protected:
    ~IMediaSourceCover() = default;
};

// A small picture of another moment of the media than the one playing, for a look ahead over the
// seek bar: upright BGRA, rows of `width` * 4 bytes, kept to the picture's shape.
struct PreviewInfo {
    std::int64_t timeMicroseconds = 0;  // the moment it shows: the key frame at or before the one asked
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Hears that a preview asked for is ready to be taken. Told on a thread of the source's; it raises a
// signal and returns, and never calls back into the source.
struct IPreviewReadyListener {
    virtual void PreviewReady() noexcept = 0;

protected:
    ~IPreviewReadyListener() = default;
};

// Previews of the media, made on a decoder of their own over key frames at the lowest priority, so
// that they never cost what plays a picture. Asked from any thread.
struct IMediaSourcePreviews : virtual IInspectable {
    static constexpr guid iid = parse_guid("8C2D5E71-3B9A-4F06-A1D8-6E4C0B7F2A95");

    // The preview of the moment nearest `positionMicroseconds`, no larger than mostWidth x mostHeight:
    // S_OK with it (its bytes stay valid until the next call); E_PENDING while it is being made, when
    // the listener hears of it and the caller asks again (only the latest moment asked is made);
    // S_FALSE, with nothing, for media without previews (no pictures, not seekable, a live stream).
    virtual hresult GetPreview(std::int64_t positionMicroseconds, std::int32_t mostWidth, std::int32_t mostHeight,
                               PreviewInfo* info, std::uint8_t const** data, std::size_t* size) noexcept = 0;
    // Who hears of ready previews; null for nobody. Once it returned, the one before is not told.
    virtual hresult SetPreviewReadyListener(IPreviewReadyListener* listener) noexcept = 0;

protected:
    ~IMediaSourcePreviews() = default;
};

// The web page media was found on, when the address given was a page rather than media.
struct WebPageInfo {
    hstring address;  // the page as it was given
    // A playlist's entries, in order, the first the one that plays; empty for a page with one video.
    // Each is a page of its own or, for the videos of one page, the media's address. A play queue
    // can take them as they are: each opens like anything typed.
    std::vector<hstring> entries;
};

// Where media from a web page came from. Asked from any thread; also after a failed open, which is
// when a person may want the page in a browser instead.
struct IMediaSourceWebPage : virtual IInspectable {
    static constexpr guid iid = parse_guid("3F6B9E27-C41D-4A85-B7E2-0D9A5C8F1E63");

    // E_PENDING while the open has not yet found whether the address is a page; S_FALSE and an empty
    // info when it is not one.
    virtual hresult GetWebPage(WebPageInfo* info) noexcept = 0;

protected:
    ~IMediaSourceWebPage() = default;
};

}  // namespace platform::media
