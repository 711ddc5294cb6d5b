#include "components/quillmark/preview/preview_maker.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "components/quillmark/convert/video_converter.h"
#include "components/quillmark/decode/track_decoder.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/open/interrupt.h"

namespace quillmark {

namespace {

// Packets read for one preview at most: a key frame lies within a few hundred of any seek.
constexpr int most_packets = 3000;
// The largest picture a preview decodes: larger media is left without previews.
constexpr int most_pixels = 8192 * 4320;

// The size of a preview of a picture shown at `width` x `height`, kept to its shape.
void fitted(int width, int height, int most_width, int most_height, int& out_width, int& out_height) noexcept {
    double scale = std::min({1.0, static_cast<double>(most_width) / width, static_cast<double>(most_height) / height});
    out_width = std::max(2, static_cast<int>(std::lround(width * scale)));
    out_height = std::max(2, static_cast<int>(std::lround(height * scale)));
}

}  // namespace

// The media opened again, its best picture stream, and a decoder of key frames alone.
class preview_maker::decoder {
public:
    decoder(open_request const& request, std::shared_ptr<interrupt_state> interrupt)
        : input_{request, std::move(interrupt)} {
        AVFormatContext* format = input_.format();
        index_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index_ < 0) return;
        stream_ = format->streams[index_];
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = static_cast<int>(i) == index_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        AVCodec const* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (!codec) return;
        context_.reset(avcodec_alloc_context3(codec));
        if (!context_) throw std::bad_alloc{};
        if (avcodec_parameters_to_context(context_.get(), stream_->codecpar) < 0) return;
        context_->pkt_timebase = stream_->time_base;
        context_->max_pixels = most_pixels;
        context_->thread_count = 1;  // one core at most, and only when it is idle
        context_->skip_frame = AVDISCARD_NONKEY;
        if (avcodec_open2(context_.get(), codec, nullptr) < 0) return;
        converter_.emplace(stream_orientation(stream_), 1);  // small pictures: one thread scales them
        usable_ = true;
    }

    bool usable() const noexcept { return usable_; }

    // The key frame at or before `position`, as a preview of at most width x height; null when none
    // decodes there.
    com_ptr<media_sample> make(std::int64_t position, int most_width, int most_height, PreviewInfo& info) {
        if (input_.seek(position) < 0) return nullptr;
        avcodec_flush_buffers(context_.get());
        converter_->flush();
        packet_ptr packet = make_packet();
        frame_ptr frame = make_frame();
        bool draining = false;
        for (int read = 0; read < most_packets; ++read) {
            if (!draining) {
                int got = input_.read(packet.get());
                if (got < 0) {
                    draining = true;
                    avcodec_send_packet(context_.get(), nullptr);
                } else {
                    bool ours = packet->stream_index == index_;
                    if (ours) avcodec_send_packet(context_.get(), packet.get());
                    av_packet_unref(packet.get());
                    if (!ours) continue;
                }
            }
            int result = avcodec_receive_frame(context_.get(), frame.get());
            if (result == AVERROR(EAGAIN) && !draining) continue;
            if (result < 0) return nullptr;
            return preview_of(*frame, most_width, most_height, info);
        }
        return nullptr;
    }

private:
    com_ptr<media_sample> preview_of(AVFrame const& frame, int most_width, int most_height, PreviewInfo& info) {
        AVRational aspect = av_guess_sample_aspect_ratio(input_.format(), stream_, const_cast<AVFrame*>(&frame));
        int shown_width = 0, shown_height = 0;
        display_size(frame.width, frame.height, aspect, stream_orientation(stream_).rotation, shown_width,
                     shown_height);
        if (shown_width <= 0 || shown_height <= 0) return nullptr;
        int width = 0, height = 0;
        fitted(shown_width, shown_height, most_width, most_height, width, height);
        std::int64_t pts = frame.best_effort_timestamp;
        std::int64_t time =
            pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, stream_->time_base, microseconds_base) - input_.start_time();
        auto picture = converter_->convert(frame, aspect, width, height, std::max<std::int64_t>(0, time), 0);
        if (!picture) return nullptr;
        std::uint8_t const* bytes = nullptr;
        std::size_t size = 0;
        if (failed(picture->GetData(&bytes, &size)) || !bytes) {  // made BGRA here, on this thread
            (void)GetRestrictedErrorInfo();
            return nullptr;
        }
        info.timeMicroseconds = picture->info().timeMicroseconds;
        info.width = picture->info().width;
        info.height = picture->info().height;
        return picture;
    }

    media_input input_;
    int index_ = -1;
    AVStream* stream_ = nullptr;
    codec_context_ptr context_;
    std::optional<video_converter> converter_;
    bool usable_ = false;
};

// What the maker and its thread share; the thread holds it until it ends.
struct preview_maker::state {
    struct wanted {
        std::int64_t position;
        int width, height;
    };
    struct made {
        std::int64_t bucket;
        int width, height;
        PreviewInfo info;
        com_ptr<media_sample> picture;  // null where nothing decodes
    };

    state(open_request what, std::int64_t length) : request{std::move(what)}, duration{length} {}

    std::int64_t bucket_of(std::int64_t position) const noexcept {
        return std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(0, duration)) / shared_within;
    }
    made const* find(std::int64_t bucket, int width, int height) const noexcept {
        for (auto const& one : done)
            if (one.bucket == bucket && one.width == width && one.height == height) return &one;
        return nullptr;
    }

    open_request const request;
    std::int64_t const duration;
    std::shared_ptr<interrupt_state> const interrupt = std::make_shared<interrupt_state>();

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<wanted> next;
    std::deque<made> done;
    bool unavailable = false;  // the media did not open again
    bool stopping = false;
    IPreviewReadyListener* listener = nullptr;  // not held: its owner sets another before it goes
};

preview_maker::preview_maker(open_request request, std::int64_t duration)
    : state_{std::make_shared<state>(std::move(request), duration)} {}

preview_maker::~preview_maker() {
    {
        std::lock_guard lock{state_->mutex};
        state_->stopping = true;
        state_->listener = nullptr;
    }
    state_->interrupt->cancel();  // a read or an open under way ends at once
    state_->wake.notify_all();
    if (worker_.joinable()) worker_.detach();
}

void preview_maker::set_listener(IPreviewReadyListener* listener) noexcept {
    std::lock_guard lock{state_->mutex};
    state_->listener = listener;
}

preview_maker::answer preview_maker::get(std::int64_t position, int most_width, int most_height, PreviewInfo& info,
                                         com_ptr<media_sample>& picture) {
    if (most_width <= 0 || most_height <= 0) return answer::none;
    auto& work = *state_;
    std::lock_guard lock{work.mutex};
    if (work.unavailable) return answer::none;
    if (auto const* found = work.find(work.bucket_of(position), most_width, most_height)) {
        if (!found->picture) return answer::none;
        info = found->info;
        picture = found->picture;
        return answer::ready;
    }
    work.next = state::wanted{std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(0, work.duration)),
                              most_width, most_height};
    if (!worker_.joinable()) worker_ = std::thread{&preview_maker::run, state_};
    work.wake.notify_all();
    return answer::pending;
}

void preview_maker::run(std::shared_ptr<state> work) noexcept {
    // Only time the cores would spend idle: playback never waits for a preview.
    sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    std::optional<decoder> media;
    for (;;) {
        state::wanted job{};
        {
            std::unique_lock lock{work->mutex};
            work->wake.wait(lock, [&] { return work->stopping || work->next; });
            if (work->stopping) return;
            job = *work->next;
            work->next.reset();
        }
        PreviewInfo info;
        com_ptr<media_sample> picture;
        bool unusable = false;
        try {
            if (!media) media.emplace(work->request, work->interrupt);
            unusable = !media->usable();
            if (!unusable) picture = media->make(job.position, job.width, job.height, info);
        } catch (hresult_error const&) {
            unusable = true;  // the media did not open again: no previews, nothing else changes
        } catch (std::bad_alloc const&) {
            unusable = true;
        }
        std::lock_guard lock{work->mutex};
        if (work->stopping) return;
        if (unusable) {
            work->unavailable = true;
            work->next.reset();
        } else {
            // A moment where nothing decodes is kept as such, so that it is not asked again and again.
            if (work->done.size() >= kept) work->done.pop_front();
            work->done.push_back({work->bucket_of(job.position), job.width, job.height, info, picture});
        }
        if (work->listener) work->listener->PreviewReady();
    }
}

}  // namespace quillmark
