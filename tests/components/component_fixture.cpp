/*
 * Opens media through the component, reads the resulting sources and turns what happens into plain
 * values that tests can compare. Opening goes through the statics and ends in finish_open, which
 * yields an error, a source or neither. Reading goes through read_one, which adds a sample to a
 * tally, while a watchdog thread closes a source whose reading outlasts its bound. The remaining
 * helpers copy out samples, tracks and subtitles, count threads, and run a callback in a child
 * process with another library path.
 */
#include "component_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"
#include "platform/storage/storage_file.h"
#include "tests/support/process_threads.h"

namespace quillmark_test {

namespace {

// The error information belongs to the thread, so this is called on the thread that saw the
// failure, straight after it.
failure caught(hresult code) {
    hresult_error error{code, GetRestrictedErrorInfo()};
    return failure{code, error.message().to_utf8()};
}

// A success code with a null object is a valid result: error, object and source all stay empty.
opened finish_open(hresult code, com_ptr<IQuillmarkMSS> object) {
    opened result;
    if (failed(code)) {
        result.error = caught(code);
        return result;
    }
    result.object = std::move(object);
    if (result.object) {
        com_ptr<platform::media::IMediaSource> source;
        check_hresult(result.object->GetSource(source.put()));
        result.source = source.try_as<IMediaStreamSource>();
    }
    return result;
}

// Closes the source when the bound passes, unless it is dismissed first.
class watchdog {
public:
    // The thread holds its own reference, so the source still exists if the bound passes and Close
    // is called.
    watchdog(IMediaStreamSource* source, std::chrono::milliseconds bound)
        : thread_{[this, source = com_ptr<IMediaStreamSource>{source}, bound] {
              std::unique_lock lock{mutex_};
              // The predicate is tested before sleeping, so a dismissal that comes before the
              // thread first waits still ends it at once.
              if (!wake_.wait_for(lock, bound, [this] { return dismissed_; })) {
                  // Set before Close, so a reader whose read ends because of the close already
                  // finds fired() true. The lock is released first so that fired() does not block
                  // while Close runs.
                  fired_ = true;
                  lock.unlock();
                  source->Close();
              }
          }} {}
    ~watchdog() {
        {
            // Changing the flag under the lock keeps the wake-up from falling between the thread's
            // test of the flag and its sleep.
            std::lock_guard lock{mutex_};
            dismissed_ = true;
        }
        wake_.notify_all();
        // Also waits for a Close already under way, as the thread uses this object's members.
        thread_.join();
    }
    bool fired() {
        std::lock_guard lock{mutex_};
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool dismissed_ = false;
    bool fired_ = false;
    // Declared last: members are initialised in this order, and the thread uses the mutex,
    // condition and flags as soon as it starts.
    std::thread thread_;
};

// One read into the tally; false when the stream ended or failed.
bool read_one(IMediaStreamSource* source, SampleKind kind, stream_tally& tally, std::optional<failure>& error,
              sample_check const& check) {
    com_ptr<IMediaStreamSample> sample;
    hresult code = source->ReadSample(kind, sample.put());
    if (failed(code)) {
        error = caught(code);
        return false;
    }
    // Success without a sample marks the end of the stream; a failure leaves ended false.
    if (!sample) {
        tally.ended = true;
        return false;
    }
    SampleInfo info = info_of(sample.get());
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    check_hresult(sample->GetData(&data, &size));
    EXPECT_EQ(info.kind, kind);
    ++tally.samples;
    tally.frames += info.frames;
    if (tally.first_time < 0) tally.first_time = info.timeMicroseconds;
    // The maximum keeps the end from moving back: after a sample ending at 80000, one at 0 lasting
    // 40000 leaves it at 80000.
    tally.end_time = std::max(tally.end_time, info.timeMicroseconds + info.durationMicroseconds);
    if (check) check(info, data, size);
    return true;
}

}  // namespace

com_ptr<IQuillmarkMSSStatics> statics() {
    // A static's initialiser runs once per process, so the folder is set and the manifest reloaded
    // before the first factory lookup and not again.
    static bool const package_set = [] {
        package_folder::set(TEST_PACKAGE_DIR);
        package_modules::reload_manifest();
        return true;
    }();
    (void)package_set;
    return get_activation_factory<IQuillmarkMSSStatics>(platform::quillmark::class_name);
}

opened open_address(std::string const& address, open_flags flags, IPropertySet* options) {
    com_ptr<IQuillmarkMSS> object;
    hresult code = statics()->CreateFromAddress(hstring::from_utf8(address), flags.low_latency, flags.audio_only,
                                                options, object.put());
    return finish_open(code, std::move(object));
}

opened open_stream(std::filesystem::path const& file, open_flags flags, IPropertySet* options) {
    auto stream = platform::storage::StorageFile::open_for_reading(file);
    com_ptr<IQuillmarkMSS> object;
    // Null options select the plain call, so tests reach both entry points.
    hresult code = options
                       ? statics()->CreateFromStreamWithOptions(stream.get(), flags.low_latency, flags.audio_only,
                                                                options, object.put())
                       : statics()->CreateFromStream(stream.get(), flags.low_latency, flags.audio_only, object.put());
    return finish_open(code, std::move(object));
}

com_ptr<IPropertySet> options(std::vector<std::pair<hstring, com_ptr<IInspectable>>> entries) {
    auto set = make<PropertySet>();
    for (auto& [key, value] : entries) {
        bool replaced = false;
        check_hresult(set->Insert(key, value.get(), &replaced));
    }
    return set;
}

hresult wait_for_description(IMediaStreamSource* source, MediaDescription& description) {
    // A source over the network may still be opening: its open goes on on a thread of its own.
    auto deadline = std::chrono::steady_clock::now() + 15s;
    hresult code;
    // Asks at least once, and looks at the clock only while the answer is E_PENDING. That code is
    // also what the caller gets if the deadline passes.
    while ((code = source->GetDescription(&description)) == E_PENDING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return code;
}

MediaDescription describe(IMediaStreamSource* source) {
    MediaDescription description;
    // E_PENDING is a failure code, so a source still opening at the deadline fails here too.
    check_hresult(wait_for_description(source, description));
    return description;
}

playthrough play_through(IMediaStreamSource* source, std::chrono::milliseconds bound, sample_check const& check) {
    playthrough result;
    MediaDescription description = describe(source);
    bool audio_open = description.hasAudio;
    bool video_open = description.hasVideo;
    {
        // Starts after describe, so time spent opening does not count against the bound.
        watchdog guard{source, bound};
        while (audio_open || video_open) {
            // Audio goes first on a tie. From 0 and 0, audio is read to 21000, then video to
            // 40000, then audio until it passes 40000. Once one stream has ended, only the other
            // is read.
            bool audio_next = audio_open && (!video_open || result.audio.end_time <= result.video.end_time);
            if (audio_next)
                audio_open = read_one(source, SampleKind::Audio, result.audio, result.error, check);
            else
                video_open = read_one(source, SampleKind::Video, result.video, result.error, check);
            // A failed read clears only its own stream's flag, so without this the other stream
            // would be read on.
            if (result.error) break;
        }
        result.bound_reached = guard.fired();
    }
    return result;
}

stream_tally read_stream(IMediaStreamSource* source, SampleKind kind, std::optional<failure>* error) {
    stream_tally tally;
    std::optional<failure> failed_read;
    watchdog guard{source, 20s};
    while (read_one(source, kind, tally, failed_read, {})) {
    }
    EXPECT_FALSE(guard.fired()) << "reading did not end within its bound";
    // A caller that passes error judges the failure itself, and gets an empty optional if no read
    // failed. Otherwise a failed read fails the test.
    if (error)
        *error = failed_read;
    else
        EXPECT_FALSE(failed_read) << failed_read->message;
    return tally;
}

com_ptr<IMediaStreamSample> next_sample(IMediaStreamSource* source, SampleKind kind) {
    com_ptr<IMediaStreamSample> sample;
    hresult code = source->ReadSample(kind, sample.put());
    // The streamed text is evaluated only when the expectation fails. A success code other than
    // S_OK fails it too, with no message.
    EXPECT_EQ(code, S_OK) << (failed(code) ? caught(code).message : "");
    return sample;
}

SampleInfo info_of(IMediaStreamSample* sample) {
    SampleInfo info;
    check_hresult(sample->GetInfo(&info));
    return info;
}

std::vector<std::uint8_t> pixels_of(IMediaStreamSample* sample) {
    SampleInfo info = info_of(sample);
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(sample->GetData(&data, &size), S_OK);
    std::vector<std::uint8_t> rows;
    // Asks for a full stride on the last row as well. At width 100, stride 448 and height 2 it
    // needs 896 bytes, and then copies 400 from each row.
    if (size < static_cast<std::size_t>(info.stride) * info.height) return rows;
    for (int y = 0; y < info.height; ++y) {
        auto const* row = data + static_cast<std::size_t>(y) * info.stride;
        rows.insert(rows.end(), row, row + static_cast<std::size_t>(info.width) * 4);
    }
    return rows;
}

std::vector<TrackInfo> track_list(IMediaSourceTracks* tracks, SampleKind kind) {
    // If the call fails without writing a count, -1 gives an empty list and no GetTrack calls.
    std::int32_t count = -1;
    EXPECT_EQ(tracks->GetTrackCount(kind, &count), S_OK);
    std::vector<TrackInfo> found(static_cast<std::size_t>(std::max(0, count)));
    for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(tracks->GetTrack(kind, i, &found[i]), S_OK);
    return found;
}

std::int32_t selected_track(IMediaSourceTracks* tracks, SampleKind kind) {
    // Starts at -2 because -1 is a real answer, so an index that was not written can be told from
    // no selection.
    std::int32_t index = -2;
    EXPECT_EQ(tracks->GetSelectedTrack(kind, &index), S_OK);
    return index;
}

std::vector<subtitle> read_subtitles(IMediaStreamSource* source) {
    std::vector<subtitle> read;
    // A null sample ends the loop, whether at the end of the stream or after a failed read that
    // gave none, which next_sample has already recorded.
    while (auto sample = next_sample(source, SampleKind::Subtitle)) {
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(sample->GetData(&data, &size), S_OK);
        read.push_back({info_of(sample.get()), std::string{reinterpret_cast<char const*>(data), size}});
    }
    return read;
}

std::size_t thread_count() { return test_support::process_thread_count(); }

std::size_t thread_count_settles_at(std::size_t count, std::chrono::milliseconds bound) {
    auto until = std::chrono::steady_clock::now() + bound;
    std::size_t now = thread_count();
    // A count already at or below the target returns without sleeping. After the bound the last
    // count is returned even if too high, so the caller must compare it.
    while (now > count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        now = thread_count();
    }
    return now;
}

void expect_without_libavfilter(std::function<void()> const& play) {
    // This style starts the test binary afresh, so the child's loader reads the changed path. A
    // plain fork would keep the libraries the parent has loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char const* path = std::getenv("LD_LIBRARY_PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string const before = path ? path : "";
    ::setenv("LD_LIBRARY_PATH", WITHOUT_LIBAVFILTER_DIR, 1);
    // Expectations that fail in the child do not reach the parent's results, so the exit code
    // carries them: 1 if any failed, 0 if not.
    EXPECT_EXIT(
        {
            // The child's loader read it as it started; what it runs must not.
            ::unsetenv("LD_LIBRARY_PATH");
            play();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // A variable that was unset is removed again, not left set to an empty string.
    if (path)
        ::setenv("LD_LIBRARY_PATH", before.c_str(), 1);
    else
        ::unsetenv("LD_LIBRARY_PATH");
}

}  // namespace quillmark_test
