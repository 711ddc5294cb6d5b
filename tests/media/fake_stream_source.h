#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/media_stream_source.h"

// A media stream source with synthetic samples: a grey picture per frame and a constant tone level,
// with scripted timing, stalls and failures. It never waits in a read, as the real one does not.
namespace fakes {

using namespace platform::foundation;
using namespace platform::media;

class FakeSample : public runtime_class<FakeSample, object_base, IMediaStreamSample> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.Sample";
    hresult GetInfo(SampleInfo* info) noexcept override {
        *info = info_;
        return S_OK;
    }
    hresult GetData(std::uint8_t const** data, std::size_t* size) noexcept override {
        *data = bytes_.data();
        *size = bytes_.size();
        return S_OK;
    }

protected:
    FakeSample(SampleInfo info, std::vector<std::uint8_t> bytes) : info_{info}, bytes_{std::move(bytes)} {}

private:
    SampleInfo info_;
    std::vector<std::uint8_t> bytes_;
};

struct FakeMedia {
    int videoFrames = 0;
    std::int64_t videoStep = 40'000;        // 25 fps
    std::int64_t videoStart = 0;
    int audioChunks = 0;
    std::int32_t audioChunkFrames = 480;    // 10 ms at 48 kHz
    std::int64_t audioStart = 0;
    float audioLevel = 0.8f;
    // The sound after chunk `audioGapAfter` starts `audioGap` later than the chunk before it ended.
    int audioGapAfter = -1;
    std::int64_t audioGap = 0;
    int failAfterVideoFrames = -1;          // a failure instead of this frame
    // From sample `stallAt` of this kind on, nothing is ready, as a stream whose data stopped coming:
    // for `stallFor`, or without it until release(), a seek or Close().
    SampleKind stallKind = SampleKind::Video;
    int stallAt = -1;
    std::optional<std::chrono::milliseconds> stallFor{};
    bool opensLater = false;  // the description is pending until finishOpening()
    bool declaresVideo = false;  // says it has pictures, however many it gives
    VideoScan scan = VideoScan::Unknown;
    // Once this many pictures were read, the source tells `notice` (once).
    int noticeAfterVideoFrames = -1;
    char16_t const* notice = u"Part of this media could not be loaded and was skipped.";
    // The cover's bytes, offered as a PNG of 2 by 1 pixels; empty: no cover.
    std::vector<std::uint8_t> cover = {};
};

class FakeStreamSource
    : public runtime_class<FakeStreamSource, object_base, IMediaStreamSource, IMediaSourceNotices, IMediaSourceCover> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.StreamSource";

    std::atomic<int> closes{0};
    std::atomic<int> readsAfterClose{0};
    std::atomic<int> seeks{0};
    std::atomic<int> stalls{0};  // reads that found the data stopped
    std::atomic<int> descriptionAsks{0};

    hresult GetDescription(MediaDescription* description) noexcept override {
        std::lock_guard lock{mutex_};
        descriptionAsks.fetch_add(1);
        if (media_.opensLater && !opened_) return E_PENDING;
        description->hasVideo = media_.videoFrames > 0 || media_.failAfterVideoFrames >= 0 || media_.declaresVideo;
        description->hasAudio = media_.audioChunks > 0;
        description->video = {16, 8, 1, 1, 25, 0, false, media_.scan};
        description->audio = {48'000, 2};
        description->durationMicroseconds = media_.videoFrames * media_.videoStep;
        description->canSeek = true;
        return S_OK;
    }
    hresult SetOutputFormat(OutputFormat const& format) noexcept override {
        std::lock_guard lock{mutex_};
        formats_.push_back(format);
        return S_OK;
    }
    // Every format the engine asked for, in order.
    std::vector<OutputFormat> formats() {
        std::lock_guard lock{mutex_};
        return formats_;
    }
    hresult TryReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept override {
        *sample = nullptr;
        std::lock_guard lock{mutex_};
        if (closed_) {
            ++readsAfterClose;
            return S_OK;
        }
        int& next = kind == SampleKind::Video ? video_ : audio_;
        if (kind == media_.stallKind && next == media_.stallAt && !released_) {
            if (!stalled_) {
                stalled_ = true;
                ++stalls;
                if (media_.stallFor)
                    timer_ = std::thread{[this, wait = *media_.stallFor] {
                        std::this_thread::sleep_for(wait);
                        release();
                    }};
            }
            return S_FALSE;
        }
        if (kind == SampleKind::Video) {
            if (video_ == media_.failAfterVideoFrames) {
                SetRestrictedErrorInfo(make_error_info(E_FAIL, hstring{u"The connection was lost before the end of the media."}).get());
                return E_FAIL;
            }
            if (video_ >= media_.videoFrames) return S_OK;
            SampleInfo info{SampleKind::Video, video_time(video_), media_.videoStep, 16, 8, 64, 0, 0, 0};
            *sample = make<FakeSample>(info, std::vector<std::uint8_t>(16 * 8 * 4, static_cast<std::uint8_t>(video_))).detach();
            ++video_;
            return S_OK;
        }
        if (audio_ >= media_.audioChunks) return S_OK;
        SampleInfo info{SampleKind::Audio, audio_time(audio_), 10'000, 0, 0, 0, media_.audioChunkFrames, 2, 48'000};
        std::vector<float> levels(static_cast<std::size_t>(media_.audioChunkFrames) * 2, media_.audioLevel);
        std::vector<std::uint8_t> bytes(levels.size() * sizeof(float));
        std::memcpy(bytes.data(), levels.data(), bytes.size());
        *sample = make<FakeSample>(info, std::move(bytes)).detach();
        ++audio_;
        return S_OK;
    }
    hresult ReadSample(SampleKind, IMediaStreamSample**) noexcept override { return E_NOTIMPL; }
    hresult GetCover(CoverInfo* info, std::uint8_t const** data, std::size_t* size) noexcept override {
        std::lock_guard lock{mutex_};
        if (media_.opensLater && !opened_) return E_PENDING;
        *info = {CoverFormat::Png, 2, 1};
        *data = media_.cover.empty() ? nullptr : media_.cover.data();
        *size = media_.cover.size();
        return media_.cover.empty() ? S_FALSE : S_OK;
    }
    hresult TakeNotice(hstring* text) noexcept override {
        std::lock_guard lock{mutex_};
        *text = {};
        if (noticeTold_ || media_.noticeAfterVideoFrames < 0 || video_ < media_.noticeAfterVideoFrames) return S_FALSE;
        noticeTold_ = true;
        *text = hstring{media_.notice};
        return S_OK;
    }
    // Precisely, as the real source: the first samples read are the ones playing at the position.
    // A stall in progress is given up.
    hresult Seek(std::int64_t position) noexcept override {
        {
            std::lock_guard lock{mutex_};
            ++seeks;
            video_ = 0;
            while (video_ < media_.videoFrames && video_time(video_) + media_.videoStep <= position) ++video_;
            audio_ = 0;
            while (audio_ < media_.audioChunks && audio_time(audio_) + 10'000 <= position) ++audio_;
            if (stalled_) released_ = true;
        }
        tell();
        return S_OK;
    }
    hresult SetSampleReadyListener(ISampleReadyListener* listener) noexcept override {
        std::lock_guard lock{listener_mutex_};
        listener_ = listener;
        return S_OK;
    }
    hresult Close() noexcept override {
        {
            std::lock_guard lock{mutex_};
            closed_ = true;
            ++closes;
        }
        tell();
        return S_OK;
    }
    // Ends the stall: the data comes again.
    void release() {
        {
            std::lock_guard lock{mutex_};
            released_ = true;
        }
        tell();
    }
    void finishOpening() {
        {
            std::lock_guard lock{mutex_};
            opened_ = true;
        }
        tell();
    }
    int videoRead() {
        std::lock_guard lock{mutex_};
        return video_;
    }

protected:
    explicit FakeStreamSource(FakeMedia media) : media_{media} {}
    ~FakeStreamSource() override {
        if (timer_.joinable()) timer_.join();
    }

private:
    std::int64_t video_time(int frame) const { return media_.videoStart + frame * media_.videoStep; }
    std::int64_t audio_time(int chunk) const {
        return media_.audioStart + chunk * 10'000 +
               (media_.audioGapAfter >= 0 && chunk > media_.audioGapAfter ? media_.audioGap : 0);
    }
    void tell() {
        std::lock_guard lock{listener_mutex_};
        if (listener_) listener_->SampleReady();
    }

    std::mutex mutex_;
    bool noticeTold_ = false;
    FakeMedia media_;
    int video_ = 0;
    int audio_ = 0;
    bool closed_ = false;
    bool stalled_ = false;
    bool released_ = false;
    bool opened_ = false;
    std::vector<OutputFormat> formats_;
    std::thread timer_;
    std::mutex listener_mutex_;
    ISampleReadyListener* listener_ = nullptr;
};

}  // namespace fakes
