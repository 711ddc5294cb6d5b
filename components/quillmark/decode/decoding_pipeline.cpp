/*
 * Moves a media's packets from one demuxing thread through a queue per track to that track's
 * decoding thread, whose samples read() and try_read() take. One mutex guards the queues, flags
 * and seek state, and is let go while the input is read, packets are decoded or ready_ is called.
 * A seek empties the queues and raises generation_; entries carry the number they were made under,
 * so work begun before the seek is recognised and dropped. A null packet, then a null sample,
 * carries a stream's end or failure down the same path. The first read or seek starts the threads,
 * and close() joins them.
 */
#include "components/quillmark/decode/decoding_pipeline.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "components/quillmark/libav/av_error.h"

namespace quillmark {

namespace {

using namespace std::chrono_literals;

// Whichever limit is met first holds a decoder back. samples_full() is asked before a picture is
// added, so pictures of 50 MiB stop at the third (150 MiB), although four are allowed.
constexpr std::size_t video_samples_ahead = 4;
constexpr std::size_t video_samples_ahead_live = 2;
constexpr std::int64_t audio_time_ahead = 300'000;  // microseconds
constexpr std::int64_t audio_time_ahead_live = 100'000;
constexpr std::size_t most_samples_ahead = 64;  // whatever their durations say
// However large the pictures, those decoded ahead take no more than this (but one always may).
constexpr std::size_t most_picture_bytes_ahead = 128 * 1024 * 1024;
// Packets a stream may have waiting before the demuxer waits for its decoder, and the most it may have
// while another stream starves; past that its oldest packets give way.
constexpr std::size_t packet_bytes_ahead = 4 * 1024 * 1024;
// Tested before a packet is added, so a queue may pass it by the size of its last packet.
constexpr std::size_t packet_bytes_ceiling = 64 * 1024 * 1024;
// How long the demuxer waits before asking again a demuxer that has nothing yet.
constexpr auto retry_pause = 10ms;

}  // namespace

decoding_pipeline::decoding_pipeline(std::unique_ptr<media_input> input,
                                     std::vector<std::unique_ptr<track_decoder>> decoders,
                                     std::vector<external_track> externals, bool low_latency,
                                     std::function<void()> ready)
    : input_{std::move(input)},
      externals_{std::make_move_iterator(externals.begin()), std::make_move_iterator(externals.end())},
      ready_{std::move(ready)},
      video_samples_{low_latency ? video_samples_ahead_live : video_samples_ahead},
      audio_ahead_{low_latency ? audio_time_ahead_live : audio_time_ahead} {
    auto add = [&](std::unique_ptr<track_decoder> decoder, external_track const* external) {
        auto stream = std::make_unique<track>();
        SampleKind kind = decoder->kind();
        // Asked before the new track joins tracks_, so the first of its kind finds no other and is
        // chosen. As the media's own tracks are added first, a subtitle file starts out chosen
        // only when the media has no subtitles.
        stream->selected = std::none_of(tracks_.begin(), tracks_.end(),
                                        [kind](auto const& other) { return other->decoder->kind() == kind; });
        stream->decoder = std::move(decoder);
        stream->external = external;
        tracks_.push_back(std::move(stream));
    };
    for (auto& decoder : decoders) add(std::move(decoder), nullptr);
    // Only the decoder moves into the track. The packets and their owner stay in externals_, where
    // the track's pointer finds them at each seek.
    for (auto& external : externals_) add(std::move(external.decoder), &external);
}

decoding_pipeline::~decoding_pipeline() { close(); }

void decoding_pipeline::wake_all() noexcept {
    demux_wake_.notify_all();
    for (auto& stream : tracks_) {
        stream->packets_ready.notify_all();
        stream->samples_changed.notify_all();
    }
}

// Joins the pipeline's own threads, so it must not be called from ready_, which runs on them.
void decoding_pipeline::close() noexcept {
    {
        // Set under the lock so that a thread between testing its wait condition and going to
        // sleep cannot miss the wake-up that follows.
        std::lock_guard lock{mutex_};
        closed_ = true;
    }
    input_->interrupt().cancel();  // ends a read that waits on the network
    {
        std::lock_guard lock{mutex_};
        wake_all();
    }
    // Lets two closers take turns at joining. mutex_ is not held, since the threads need it to see
    // closed_ and leave; tracks_ no longer grows, because add_external() refuses once closed_ is
    // set.
    std::lock_guard join{join_mutex_};
    if (demuxer_.joinable()) demuxer_.join();
    for (auto& stream : tracks_)
        if (stream->thread.joinable()) stream->thread.join();
}

// Expects mutex_ to be held, which the lock parameter stands for. The new threads block on it
// until the caller waits or returns, so they find the state complete.
void decoding_pipeline::start(std::unique_lock<std::mutex>&) {
    if (started_ || closed_) return;
    started_ = true;
    queue_externals();
    try {
        for (auto& stream : tracks_) stream->thread = std::thread{[this, &stream = *stream] { decode_loop(stream); }};
        demuxer_ = std::thread{[this] { demux_loop(); }};
    } catch (...) {
        // The threads that did start end at once; close() joins them.
        closed_ = true;
        input_->interrupt().cancel();
        wake_all();
        throw;
    }
}

void decoding_pipeline::set_output_format(OutputFormat const& format) {
    std::lock_guard lock{mutex_};
    format_ = format;
}

decoding_pipeline::track* decoding_pipeline::track_for(SampleKind kind) const noexcept {
    for (auto const& stream : tracks_)
        if (stream->selected && stream->decoder->kind() == kind) return stream.get();
    return nullptr;
}

// Finds nothing for a stream that is not chosen, which is how demux_loop() knows to throw its
// packets away.
decoding_pipeline::track* decoding_pipeline::track_for_stream(int index) const noexcept {
    for (auto const& stream : tracks_)
        if (stream->selected && !stream->external && stream->decoder->stream_index() == index) return stream.get();
    return nullptr;
}

std::vector<track_decoder const*> decoding_pipeline::tracks(SampleKind kind) const {
    std::vector<track_decoder const*> found;
    for (auto const& stream : tracks_)
        if (stream->decoder->kind() == kind) found.push_back(stream->decoder.get());
    return found;
}

int decoding_pipeline::selected(SampleKind kind) {
    std::lock_guard lock{mutex_};
    int index = 0;
    for (auto const& stream : tracks_) {
        if (stream->decoder->kind() != kind) continue;
        if (stream->selected) return index;
        ++index;
    }
    return -1;
}

// An index that matches no track, such as -1, leaves the kind with none chosen.
void decoding_pipeline::select(SampleKind kind, int index) {
    std::lock_guard lock{mutex_};
    int at = 0;
    for (auto& stream : tracks_) {
        if (stream->decoder->kind() != kind) continue;
        bool chosen = at++ == index;
        if (stream->selected == chosen) continue;
        stream->selected = chosen;
        // What the track had queued belongs to where it was left; the next seek fills it again.
        stream->packets.clear();
        // A stopped track keeps its samples because the last of them is the failure that ended it,
        // and no thread is left to queue it again.
        if (!stream->stopped) stream->samples.clear();
        stream->samples_changed.notify_all();
    }
    // The demuxer may be waiting for room in a queue that was just emptied.
    demux_wake_.notify_all();
}

int decoding_pipeline::add_external(external_track external) {
    std::unique_lock lock{mutex_};
    if (closed_) throw hresult_illegal_method_call{u"The media was closed."};
    SampleKind kind = external.decoder->kind();
    // Counted before the track is added, so with two subtitle tracks present the new one gets
    // index 2.
    int index = static_cast<int>(tracks(kind).size());
    auto stream = std::make_unique<track>();
    stream->decoder = std::move(external.decoder);
    stream->external = &externals_.emplace_back(std::move(external));
    track& added = *stream;
    tracks_.push_back(std::move(stream));
    // Once decoding runs, the new track decodes on a thread of its own as the others do.
    if (started_) added.thread = std::thread{[this, &added] { decode_loop(added); }};
    return index;
}

// Called with mutex_ held, on queues that are empty: from start() the first time, and from seek()
// after it cleared them.
void decoding_pipeline::queue_externals() {
    for (auto& stream : tracks_) {
        if (!stream->external || !stream->selected || stream->stopped) continue;
        for (auto const& packet : stream->external->packets) {
            // A subtitle from 9 s to 11 s is still queued for a seek to 10 s, as it is on screen
            // then, but skipped for one to 12 s.
            std::int64_t end = packet->pts + std::max<std::int64_t>(packet->duration, 0);
            // Over before the position: not queued (those that last until the next are).
            if (packet->duration > 0 && packet->pts != AV_NOPTS_VALUE &&
                av_rescale_q(end, stream->decoder->stream()->time_base, microseconds_base) < seek_target_)
                continue;
            // A new reference to the same data: the original stays in externals_ for the next
            // seek.
            packet_entry entry{make_packet(), std::nullopt, generation_};
            if (av_packet_ref(entry.packet.get(), packet.get()) < 0) throw std::bad_alloc{};
            stream->packets.push(std::move(entry));
        }
        // The null packet ends the track, as end_streams() skips tracks from outside the media.
        stream->packets.push(packet_entry{nullptr, std::nullopt, generation_});
        stream->packets_ready.notify_one();
    }
}

// Sound is measured by time: at 20 ms a sample, 15 samples make the 300 ms, or 5 make the 100 ms
// of low latency. Subtitles are held only by the overall count, as they may lie far apart.
bool decoding_pipeline::samples_full(track const& stream) const noexcept {
    auto const& samples = stream.samples;
    if (samples.count() >= most_samples_ahead) return true;
    if (stream.decoder->kind() == SampleKind::Subtitle) return false;
    if (stream.decoder->kind() == SampleKind::Video)
        return samples.count() >= video_samples_ || samples.bytes() >= most_picture_bytes_ahead;
    return !samples.empty() && samples.duration() >= audio_ahead_;
}

bool decoding_pipeline::packets_full(track const& stream) const noexcept {
    return !stream.packets.empty() && stream.packets.bytes() >= packet_bytes_ahead;
}

// A track starves when its decoder has no packets, its end was not reached and its samples leave
// room. One with enough samples decoded can wait, so it gives no reason to read on.
bool decoding_pipeline::another_starving(track const& stream) const noexcept {
    for (auto const& other : tracks_) {
        // Subtitles come now and then: one without packets is not waiting for them.
        if (other.get() == &stream || other->stopped || !other->selected) continue;
        if (other->decoder->kind() == SampleKind::Subtitle) continue;
        if (other->packets.empty() && !other->samples.ended() && !samples_full(*other)) return true;
    }
    return false;
}

com_ptr<media_sample> decoding_pipeline::take_front(track& stream) {
    sample_entry const& next = stream.samples.front();
    // The end is answered but not taken off the queue, so later reads get the same null or raise
    // the same failure until a seek clears it.
    if (!next.sample) {
        if (next.failure) throw hresult_error{*next.failure};
        return nullptr;
    }
    com_ptr<media_sample> sample = stream.samples.pop_sample();
    stream.samples_changed.notify_all();
    demux_wake_.notify_one();  // the stream may be starving now
    return sample;
}

com_ptr<media_sample> decoding_pipeline::read(SampleKind kind) {
    std::unique_lock lock{mutex_};
    track* stream = track_for(kind);
    if (!stream) return nullptr;
    start(lock);
    // A seek may empty the queue during this wait; the reader then sleeps on until a sample from
    // the new position arrives.
    stream->samples_changed.wait(lock, [&] { return closed_ || !stream->samples.empty(); });
    if (closed_) return nullptr;
    return take_front(*stream);
}

// Null with `ready` true means there is nothing to wait for: the end, a closed pipeline or no
// chosen track of the kind.
com_ptr<media_sample> decoding_pipeline::try_read(SampleKind kind, bool& ready) {
    ready = true;
    std::unique_lock lock{mutex_};
    track* stream = track_for(kind);
    if (!stream) return nullptr;
    start(lock);
    if (closed_) return nullptr;
    if (stream->samples.empty()) {
        ready = false;
        return nullptr;
    }
    return take_front(*stream);
}

void decoding_pipeline::seek(std::int64_t position) {
    std::unique_lock lock{mutex_};
    if (closed_ || demux_stopped_) return;
    // Overwrites a seek the demuxer has not yet picked up, so of several in quick succession only
    // the latest need be carried out.
    pending_seek_ = position;
    seek_target_ = position;
    ++generation_;
    input_->interrupt().preempt();  // a read that waits on the media is given up for the seek
    for (auto& stream : tracks_) {
        if (stream->stopped) continue;
        stream->packets.clear();
        stream->samples.clear();
    }
    // Before the first start this is left to start(), which queues them itself; doing both would
    // queue each packet twice.
    if (started_) queue_externals();
    start(lock);
    wake_all();
}

void decoding_pipeline::demux_loop() {
    try {
        packet_ptr packet = make_packet();
        auto waited = std::chrono::microseconds{0};
        for (;;) {
            std::optional<std::int64_t> seek_to;
            {
                std::unique_lock lock{mutex_};
                // After the end of the media the demuxer sleeps here, its thread kept alive so
                // that a seek can set it reading again.
                demux_wake_.wait(lock, [&] { return closed_ || pending_seek_ || !demux_ended_; });
                if (closed_) return;
                if (pending_seek_) {
                    seek_to = std::exchange(pending_seek_, std::nullopt);
                    // Taken together with the position, under one lock. A later seek makes the two
                    // numbers differ again, which push_packet() and end_streams() test for.
                    demux_generation_ = generation_;
                    demux_ended_ = false;
                    // Under the lock, as preempt() is in seek(), so this cannot undo the
                    // interruption of a seek that comes after the one just taken.
                    input_->interrupt().resume();
                }
            }
            if (seek_to) {
                // A seek that fails goes on from where the media is.
                input_->seek(*seek_to);
                continue;
            }
            // Read without the lock, so that seek() and close() can get in and interrupt a read
            // that waits.
            int code = input_->read(packet.get());
            if (code == AVERROR(EAGAIN)) {
                // Nothing yet (a live source): ask again shortly, within the same time limit.
                waited += retry_pause;
                // Counts pauses, not clock time: with a limit of 1 s, the 100th empty answer in a
                // row ends the streams.
                if (waited < input_->interrupt().stall_timeout()) {
                    std::unique_lock lock{mutex_};
                    demux_wake_.wait_for(lock, retry_pause, [&] { return closed_ || pending_seek_.has_value(); });
                    continue;
                }
                failure_facts facts;
                facts.deadline_fired = true;
                end_streams(av_failure(AVERROR(ETIMEDOUT), failure_stage::playing, facts));
                continue;
            }
            waited = {};
            if (code < 0) {
                end_streams(input_->failure_at_end(code));
                continue;
            }
            track* stream = nullptr;
            {
                std::lock_guard lock{mutex_};  // the tracks chosen may change meanwhile
                // The pointer stays good after the lock is released: tracks are held by unique_ptr
                // and none is removed while the pipeline lives.
                stream = track_for_stream(packet->stream_index);
            }
            if (!stream) {
                av_packet_unref(packet.get());
                continue;
            }
            packet_entry entry{make_packet(), std::nullopt, 0};
            // Leaves `packet` blank, ready for the next read. The generation is filled in by
            // push_packet(), under the lock.
            av_packet_move_ref(entry.packet.get(), packet.get());
            push_packet(*stream, std::move(entry));
        }
    } catch (...) {
        hresult_error failure = failure_in_flight();
        end_streams(failure);
        std::lock_guard lock{mutex_};
        demux_stopped_ = true;
    }
}

void decoding_pipeline::push_packet(track& stream, packet_entry entry) {
    std::unique_lock lock{mutex_};
    // A full queue holds the demuxer here, which bounds memory. It must still go on when another
    // track starves, since the packets that one needs may lie further on: with 4 MiB of video
    // waiting and no sound, video keeps growing until sound turns up or the ceiling makes its
    // oldest packets give way.
    demux_wake_.wait(lock, [&] {
        return closed_ || pending_seek_ || stream.stopped || !packets_full(stream) || another_starving(stream);
    });
    // A packet read before a seek belongs to the old position; one of a track no longer chosen, to nobody.
    if (closed_ || stream.stopped || !stream.selected || demux_generation_ != generation_) return;
    while (stream.packets.bytes() >= packet_bytes_ceiling && !stream.packets.empty()) stream.packets.pop();
    entry.generation = demux_generation_;
    stream.packets.push(std::move(entry));
    stream.packets_ready.notify_one();
}

void decoding_pipeline::end_streams(std::optional<hresult_error> failure) {
    std::lock_guard lock{mutex_};
    // A read given up for a seek also arrives here as an error. Queuing it would put a false end
    // into queues the seek has just emptied.
    if (demux_generation_ != generation_) return;  // a seek came in: the end belongs to the old position
    for (auto& stream : tracks_) {
        if (stream->external) continue;  // ends with its own packets
        stream->packets.push(packet_entry{nullptr, failure, demux_generation_});
        stream->packets_ready.notify_one();
    }
    demux_ended_ = true;
}

// Waits for room, then queues the sample. False tells the decoder that a seek or close has made
// the rest of its output useless.
bool decoding_pipeline::deliver(track& stream, std::uint64_t generation, sample_entry entry) {
    std::unique_lock lock{mutex_};
    // An end takes no picture memory, so it is queued even when the samples are full.
    bool end = !entry.sample;
    stream.samples_changed.wait(lock,
                                [&] { return closed_ || generation_ != generation || end || !samples_full(stream); });
    if (closed_ || generation_ != generation) return false;
    stream.samples.push(std::move(entry));
    stream.samples_changed.notify_all();
    // Released first, so that ready_ may call back into the pipeline, for instance try_read(),
    // without locking a mutex its thread already holds.
    lock.unlock();
    if (ready_) ready_();
    return true;
}

// Runs as the track's thread ends. With `stopped` set, the demuxer no longer waits for or feeds
// this track, and a seek leaves the queued failure in place for readers.
void decoding_pipeline::stop_track(track& stream, hresult_error const& failure) {
    {
        std::lock_guard lock{mutex_};
        stream.stopped = true;
        stream.packets.clear();
        stream.samples.push(sample_entry{nullptr, failure});
        stream.samples_changed.notify_all();
        demux_wake_.notify_all();
    }
    if (ready_) ready_();
}

void decoding_pipeline::decode_loop(track& stream) {
    try {
        std::uint64_t decoded_generation = 0;
        for (;;) {
            packet_entry entry;
            OutputFormat format;
            std::int64_t drop_before = 0;
            {
                std::unique_lock lock{mutex_};
                stream.packets_ready.wait(lock, [&] { return closed_ || !stream.packets.empty(); });
                if (closed_) return;
                entry = stream.packets.pop();
                // Copied for each packet, so a new output format applies from the next packet on.
                format = format_;
                // Packets of an older seek are dropped by deliver; these count against the latest.
                if (entry.generation == generation_ && entry.generation > 0) drop_before = seek_target_;
            }
            demux_wake_.notify_one();  // room for another packet
            // The first packet after a seek clears what the decoder kept from the old position.
            // Before any seek both numbers are 0 and nothing is flushed.
            if (entry.generation != decoded_generation) {
                stream.decoder->flush();
                decoded_generation = entry.generation;
            }
            auto hand_over = [&](com_ptr<media_sample> sample) {
                return deliver(stream, entry.generation, sample_entry{std::move(sample), std::nullopt});
            };
            stream.decoder->decode(entry.packet.get(), format, drop_before, hand_over);
            // The end goes out after the decoder was given the null packet, so samples handed over
            // in that call come before it. A stream that ended normally but gave no sample at all
            // is reported as a failure instead.
            if (!entry.packet) {
                std::optional<hresult_error> failure = entry.failure;
                // Subtitles that do not decode leave the picture without them; playback goes on.
                if (!failure && stream.decoder->kind() != SampleKind::Subtitle && stream.decoder->nothing_decoded())
                    failure = av_failure(stream.decoder->last_failure(), failure_stage::decoding);
                deliver(stream, entry.generation, sample_entry{nullptr, std::move(failure)});
            }
        }
    } catch (...) {
        stop_track(stream, failure_in_flight());
    }
}

}  // namespace quillmark
