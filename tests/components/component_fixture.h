#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/foundation.h"
#include "platform/media/media_stream_source.h"
#include "platform/quillmark/quillmark_mss.h"

// What the component's tests share: the component looked up the way the page looks it up, opening
// media through it, and reading a source through to its end within a time bound.
namespace quillmark_test {

using namespace platform::foundation;
using namespace std::chrono_literals;
using platform::media::IMediaSourceTracks;
using platform::media::IMediaStreamSample;
using platform::media::IMediaStreamSource;
using platform::media::MediaDescription;
using platform::media::OutputFormat;
using platform::media::SampleInfo;
using platform::media::SampleKind;
using platform::media::TrackInfo;
using platform::quillmark::IQuillmarkMSS;
using platform::quillmark::IQuillmarkMSSStatics;

// The class's statics from the application package.
com_ptr<IQuillmarkMSSStatics> statics();

struct open_flags {
    bool low_latency = false;
    bool audio_only = false;
};

// A failure as the caller sees it: the code and the message of the thread's error information.
struct failure {
    hresult code = S_OK;
    std::string message;
};

struct opened {
    std::optional<failure> error;
    com_ptr<IQuillmarkMSS> object;       // null when the media offers nothing
    com_ptr<IMediaStreamSource> source;  // the object's source
};

opened open_address(std::string const& address, open_flags flags = {}, IPropertySet* options = nullptr);
// Through a platform stream over the file (StorageFile::open_for_reading), as the page opens files.
opened open_stream(std::filesystem::path const& file, open_flags flags = {}, IPropertySet* options = nullptr);

// A property set of these entries.
com_ptr<IPropertySet> options(std::vector<std::pair<hstring, com_ptr<IInspectable>>> entries);

// Waits for a source that is still opening; a failed open fails the test.
MediaDescription describe(IMediaStreamSource* source);
// The code of the source's description once it is no longer opening (within 15 s), filling it in.
hresult wait_for_description(IMediaStreamSource* source, MediaDescription& description);

struct stream_tally {
    int samples = 0;
    std::int64_t frames = 0;       // audio frames
    std::int64_t first_time = -1;  // microseconds
    std::int64_t end_time = 0;     // the latest time + duration
    bool ended = false;            // read to its end
};

struct playthrough {
    stream_tally audio;
    stream_tally video;
    std::optional<failure> error;  // the read that failed
    bool bound_reached = false;    // the bound passed and the source was closed
};

// Called for every sample read.
using sample_check = std::function<void(SampleInfo const& info, std::uint8_t const* data, std::size_t size)>;

// Reads every sample, always the stream that is behind first, until both streams end or a read fails.
// When `bound` passes first, the source is closed (which must end the reads) and bound_reached set.
playthrough play_through(IMediaStreamSource* source, std::chrono::milliseconds bound = 20s,
                         sample_check const& check = {});
// Reads one stream to its end, the same way.
stream_tally read_stream(IMediaStreamSource* source, SampleKind kind, std::optional<failure>* error = nullptr);

// The next sample of that kind; null at the end. A failed read fails the test.
com_ptr<IMediaStreamSample> next_sample(IMediaStreamSource* source, SampleKind kind);
SampleInfo info_of(IMediaStreamSample* sample);
// A picture's BGRA rows one after the other, without what its stride adds; empty when its bytes fall short.
std::vector<std::uint8_t> pixels_of(IMediaStreamSample* sample);

// A source's tracks of a kind, and the index of the one selected (-1: none).
std::vector<TrackInfo> track_list(IMediaSourceTracks* tracks, SampleKind kind);
std::int32_t selected_track(IMediaSourceTracks* tracks, SampleKind kind);

// A subtitle sample as read: its times and its text.
struct subtitle {
    SampleInfo info;
    std::string text;
};
// Every subtitle read from where the source is to its end.
std::vector<subtitle> read_subtitles(IMediaStreamSource* source);

// The process's threads, as /proc/self/task lists them (less a sanitizer's own).
std::size_t thread_count();
// Waits up to `bound` for the thread count to come down to `count`; the count then.
std::size_t thread_count_settles_at(std::size_t count, std::chrono::milliseconds bound = 5s);

// Runs `play` in a child process whose loader finds a stand-in libavfilter with none of its functions,
// and expects the child to end with no failed expectation. The ffmpeg it runs to make its clips finds
// the real one.
void expect_without_libavfilter(std::function<void()> const& play);

}  // namespace quillmark_test
