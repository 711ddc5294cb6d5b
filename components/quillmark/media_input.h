#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "components/quillmark/interrupt.h"
#include "components/quillmark/libav.h"
#include "components/quillmark/stream_io.h"

namespace quillmark {

class open_options;

// What to open: an address as typed, or a stream.
struct open_request {
    std::string address;
    com_ptr<IRandomAccessStream> stream;
    bool low_latency = false;
    // The caller's options, read when the request was made: the open runs after the call returned.
    std::shared_ptr<open_options> options;
};

// The opened demuxer: the format context, the reading of a stream when there is one, and the
// interrupt that bounds every blocking open and read. Opening happens on the creating thread; reading
// and seeking on the source's reading thread afterwards.
class media_input {
public:
    // Opens and probes the media: the open error (with its sentence) when it cannot. The interrupt
    // may end the open from another thread.
    media_input(open_request const& request, std::shared_ptr<interrupt_state> interrupt);
    media_input(media_input const&) = delete;
    media_input& operator=(media_input const&) = delete;
    ~media_input();

    AVFormatContext* format() const noexcept { return format_; }
    interrupt_state& interrupt() noexcept { return *interrupt_; }

    // The time that counts as the start of the media, in microseconds.
    std::int64_t start_time() const noexcept;
    // The length, 0 when unknown (a live stream).
    std::int64_t duration() const noexcept;
    bool can_seek() const noexcept;

    // The next packet: 0 or libav's code.
    int read(AVPacket* packet);
    // To the key frame at or before the position (microseconds from the start).
    int seek(std::int64_t position);

    // The failure that a read's code stands for: none for the normal end of the media. A connection
    // that ends before the length it announced is a failure, whatever libav made of it.
    std::optional<hresult_error> failure_at_end(int code);

private:
    void open(std::string const& address, open_options& options);
    bool ended_early();

    std::shared_ptr<interrupt_state> interrupt_;
    std::unique_ptr<stream_io> io_;
    AVFormatContext* format_ = nullptr;
    bool network_ = false;       // over http(s): a cut connection may look like the end
    std::int64_t furthest_ = 0;  // the furthest byte read so far
};

}  // namespace quillmark
