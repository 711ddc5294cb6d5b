#pragma once

#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "components/quillmark/decode/queues.h"
#include "components/quillmark/decode/track_decoder.h"
#include "components/quillmark/open/media_input.h"

namespace quillmark {

// The source's decoding: one thread demuxes into a packet queue per stream, one thread per stream
// decodes its packets into a bounded queue of samples that the reader takes from. Queues are bounded
// so memory stays flat however long the media is, except that a stream whose decoder has nothing to
// do may always get more packets, so that two streams never wait on each other.
//
// The pipeline is the state the threads share; they refer to it and to what it owns (the `ready`
// callback holds its own share of what it tells), never to the source object, so the source's last
// release closes the pipeline, which stops and joins them. The threads start on first use, once the
// output format is known.
//
// Threads: it is made on the source's opening thread; from then on every public call may come from
// any thread (the source's callers, and its opening thread for what was asked before the media
// opened), and takes the pipeline's mutex. Its own threads are the demuxer (demux_loop) and one per
// track (decode_loop); they start with the first read or seek, and close() joins them.
//
// A media may have several tracks of a kind (languages, commentaries, subtitles); one of each kind
// plays, and only its packets are decoded. A subtitle file found beside the media, or added while it
// plays, is a track read whole when it was found, whose packets are queued again from each seek's
// position.
class decoding_pipeline {
public:
    // A track from outside the media: its decoder, its packets in order, and what keeps them valid.
    struct external_track {
        std::unique_ptr<track_decoder> decoder;
        std::vector<packet_ptr> packets;
        std::shared_ptr<void> owner;
    };

    // `ready` is told, on the pipeline's threads and outside its lock, whenever a sample or the end of
    // a stream was queued.
    // The first track of each kind plays until another is chosen.
    decoding_pipeline(std::unique_ptr<media_input> input, std::vector<std::unique_ptr<track_decoder>> decoders,
                      std::vector<external_track> externals, bool low_latency, std::function<void()> ready);
    decoding_pipeline(decoding_pipeline const&) = delete;
    decoding_pipeline& operator=(decoding_pipeline const&) = delete;
    ~decoding_pipeline();

    void set_output_format(OutputFormat const& format);
    // The next sample of that kind, waiting for it; null at the end of its stream, after a close, or
    // when the media has no such stream. The failure that ended the stream is raised.
    com_ptr<media_sample> read(SampleKind kind);
    // The same without waiting: `ready` false, and null, when nothing is queued yet.
    com_ptr<media_sample> try_read(SampleKind kind, bool& ready);
    // Drops what is queued and continues from the position: decoding starts at the key frame at or
    // before it, and what lies before it is decoded and dropped. A read waiting on the media is given up.
    void seek(std::int64_t position);
    // The tracks of the kind, in the order they were given (the media's, then those from outside);
    // which one plays, -1 for none. A choice takes effect with the next seek.
    std::vector<track_decoder const*> tracks(SampleKind kind) const;
    int selected(SampleKind kind);
    void select(SampleKind kind, int index);
    // Adds a track from outside the media after the others of its kind, not chosen; its index among
    // them. Refused once closed.
    int add_external(external_track external);
    // Stops the threads and wakes every reader. Idempotent; returns when the threads have ended.
    void close() noexcept;
    // What the media told since the last call that a person should learn; see media_input.
    std::optional<std::string> take_notice() { return input_->take_notice(); }

private:
    struct track {
        std::unique_ptr<track_decoder> decoder;
        packet_queue packets;
        sample_queue samples;
        std::condition_variable packets_ready;    // the decoder waits for packets
        std::condition_variable samples_changed;  // the reader waits for samples, the decoder for room
        bool stopped = false;                     // its decoder thread has ended for good
        bool selected = false;                    // its packets are decoded and its samples read
        external_track const* external = nullptr;  // its packets, when it comes from outside the media
        std::thread thread;
    };

    void start(std::unique_lock<std::mutex>& lock);
    // The front of the stream's queue as a read answers it; `taken` when a sample was taken.
    com_ptr<media_sample> take_front(track& stream);
    void demux_loop();
    void decode_loop(track& stream);
    void push_packet(track& stream, packet_entry entry);
    void end_streams(std::optional<hresult_error> failure);
    bool deliver(track& stream, std::uint64_t generation, sample_entry entry);
    void stop_track(track& stream, hresult_error const& failure);
    void wake_all() noexcept;  // with the mutex held: the tracks may change meanwhile
    // Queues the packets of the chosen tracks from outside from the latest seek's position on.
    void queue_externals();

    bool samples_full(track const& stream) const noexcept;
    bool packets_full(track const& stream) const noexcept;
    bool another_starving(track const& stream) const noexcept;
    track* track_for(SampleKind kind) const noexcept;
    track* track_for_stream(int index) const noexcept;

    std::unique_ptr<media_input> input_;
    std::deque<external_track> externals_;  // a deque: its tracks keep their places as more come
    std::vector<std::unique_ptr<track>> tracks_;
    std::function<void()> const ready_;
    std::size_t video_samples_;  // pictures decoded ahead
    std::int64_t audio_ahead_;   // sound decoded ahead, microseconds

    std::mutex mutex_;
    std::condition_variable demux_wake_;
    OutputFormat format_;
    bool started_ = false;
    bool closed_ = false;
    bool demux_stopped_ = false;          // the demuxing thread has ended for good
    std::uint64_t generation_ = 0;        // counts seeks
    std::uint64_t demux_generation_ = 0;  // the seek the demuxer has carried out
    std::optional<std::int64_t> pending_seek_;
    std::int64_t seek_target_ = 0;  // of the latest seek: what lies before it is dropped
    bool demux_ended_ = false;  // the end of the media was reached; waiting for a seek
    std::thread demuxer_;

    std::mutex join_mutex_;
};

}  // namespace quillmark
