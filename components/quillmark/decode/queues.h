#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "components/quillmark/convert/sample.h"
#include "components/quillmark/libav/libav.h"

// The queues between the source's threads. They do no locking of their own: the pipeline's mutex
// guards them. A stream's packet queue is filled by the demuxing thread and emptied by the stream's
// decoding thread; its sample queue is filled by that decoding thread and emptied by the source's
// readers. A seek or a change of track clears both on its caller's thread.
namespace quillmark {

// A demuxed packet for a stream's decoder, or the end of the stream (with the failure that ended it).
struct packet_entry {
    packet_ptr packet;  // null: the end
    std::optional<hresult_error> failure;
    std::uint64_t generation = 0;  // which seek the packet follows
};

// Packets waiting for one decoder, counted in bytes.
class packet_queue {
public:
    void push(packet_entry entry) {
        bytes_ += size_of(entry);
        entries_.push_back(std::move(entry));
    }
    packet_entry pop() {
        packet_entry entry = std::move(entries_.front());
        entries_.pop_front();
        bytes_ -= size_of(entry);
        return entry;
    }
    void clear() noexcept {
        entries_.clear();
        bytes_ = 0;
    }
    bool empty() const noexcept { return entries_.empty(); }
    std::size_t bytes() const noexcept { return bytes_; }

private:
    static std::size_t size_of(packet_entry const& entry) noexcept {
        return entry.packet ? static_cast<std::size_t>(entry.packet->size) + sizeof(AVPacket) : 0;
    }

    std::deque<packet_entry> entries_;
    std::size_t bytes_ = 0;
};

// A decoded sample ready for the reader, or the end of the stream (with the failure that ended it).
struct sample_entry {
    com_ptr<media_sample> sample;  // null: the end
    std::optional<hresult_error> failure;
};

// Samples waiting for the reader, counted in samples and in time.
class sample_queue {
public:
    void push(sample_entry entry) {
        if (entry.sample) {
            duration_ += entry.sample->info().durationMicroseconds;
            bytes_ += entry.sample->size();
        } else {
            ended_ = true;
        }
        entries_.push_back(std::move(entry));
    }
    // The front entry; the end stays in place, so every later read sees it too.
    sample_entry const& front() const noexcept { return entries_.front(); }
    com_ptr<media_sample> pop_sample() {
        com_ptr<media_sample> sample = std::move(entries_.front().sample);
        entries_.pop_front();
        duration_ -= sample->info().durationMicroseconds;
        bytes_ -= sample->size();
        return sample;
    }
    void clear() noexcept {
        entries_.clear();
        duration_ = 0;
        bytes_ = 0;
        ended_ = false;
    }
    bool empty() const noexcept { return entries_.empty(); }
    bool ended() const noexcept { return ended_; }
    std::size_t count() const noexcept { return entries_.size(); }
    std::int64_t duration() const noexcept { return duration_; }
    std::size_t bytes() const noexcept { return bytes_; }

private:
    std::deque<sample_entry> entries_;
    std::int64_t duration_ = 0;  // microseconds
    std::size_t bytes_ = 0;
    bool ended_ = false;
};

}  // namespace quillmark
