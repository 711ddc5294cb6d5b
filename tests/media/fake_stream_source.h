#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/media_stream_source.h"

// A media stream source with synthetic samples: a grey picture per frame and a constant tone level,
// with scripted timing and failures.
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
    int failAfterVideoFrames = -1;          // a failure instead of this frame
    // The first read of sample `stallAt` of this kind waits, as a stream whose data stopped coming:
    // for `stallFor`, or without it until release() or Close().
    SampleKind stallKind = SampleKind::Video;
    int stallAt = -1;
    std::optional<std::chrono::milliseconds> stallFor{};
};

class FakeStreamSource : public runtime_class<FakeStreamSource, object_base, IMediaStreamSource> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.StreamSource";

    std::atomic<int> closes{0};
    std::atomic<int> readsAfterClose{0};
    std::atomic<int> seeks{0};
    std::atomic<int> stalls{0};  // reads that began to wait

    hresult GetDescription(MediaDescription* description) noexcept override {
        description->hasVideo = media_.videoFrames > 0 || media_.failAfterVideoFrames >= 0;
        description->hasAudio = media_.audioChunks > 0;
        description->video = {16, 8, 1, 1, 25, 0};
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
    hresult ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept override {
        *sample = nullptr;
        std::unique_lock lock{mutex_};
        if (closed_) {
            ++readsAfterClose;
            return S_OK;
        }
        if (kind == media_.stallKind && (kind == SampleKind::Video ? video_ : audio_) == media_.stallAt && !stalled_) {
            stalled_ = true;
            ++stalls;
            auto over = [&] { return closed_ || released_; };
            if (media_.stallFor)
                wake_.wait_for(lock, *media_.stallFor, over);
            else
                wake_.wait(lock, over);
            if (closed_) return S_OK;  // as a real source answers a read that Close woke
        }
        if (kind == SampleKind::Video) {
            if (video_ == media_.failAfterVideoFrames) {
                SetRestrictedErrorInfo(make_error_info(E_FAIL, hstring{u"The connection was lost before the end of the media."}).get());
                return E_FAIL;
            }
            if (video_ >= media_.videoFrames) return S_OK;
            SampleInfo info{SampleKind::Video, media_.videoStart + video_ * media_.videoStep, media_.videoStep, 16, 8, 64, 0, 0, 0};
            *sample = make<FakeSample>(info, std::vector<std::uint8_t>(16 * 8 * 4, static_cast<std::uint8_t>(video_))).detach();
            ++video_;
            return S_OK;
        }
        if (audio_ >= media_.audioChunks) return S_OK;
        SampleInfo info{SampleKind::Audio, media_.audioStart + audio_ * 10'000, 10'000, 0, 0, 0, media_.audioChunkFrames, 2, 48'000};
        std::vector<float> levels(static_cast<std::size_t>(media_.audioChunkFrames) * 2, media_.audioLevel);
        std::vector<std::uint8_t> bytes(levels.size() * sizeof(float));
        std::memcpy(bytes.data(), levels.data(), bytes.size());
        *sample = make<FakeSample>(info, std::move(bytes)).detach();
        ++audio_;
        return S_OK;
    }
    hresult Seek(std::int64_t) noexcept override {
        std::lock_guard lock{mutex_};
        ++seeks;
        video_ = 0;
        audio_ = 0;
        return S_OK;
    }
    hresult Close() noexcept override {
        {
            std::lock_guard lock{mutex_};
            closed_ = true;
            ++closes;
        }
        wake_.notify_all();
        return S_OK;
    }
    // Ends the stall: the waiting read goes on.
    void release() {
        {
            std::lock_guard lock{mutex_};
            released_ = true;
        }
        wake_.notify_all();
    }

protected:
    explicit FakeStreamSource(FakeMedia media) : media_{media} {}

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    FakeMedia media_;
    int video_ = 0;
    int audio_ = 0;
    bool closed_ = false;
    bool stalled_ = false;
    bool released_ = false;
    std::vector<OutputFormat> formats_;
};

}  // namespace fakes
