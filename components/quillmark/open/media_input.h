#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/libav/libav_log.h"
#include "components/quillmark/open/interrupt.h"
#include "components/quillmark/open/stream_io.h"

namespace quillmark {

class open_options;

// What to open: an address as typed, or a stream.
struct open_request {
    std::string address;
    com_ptr<IRandomAccessStream> stream;
    bool low_latency = false;
    // The caller's options, read when the request was made: the open runs after the call returned.
    std::shared_ptr<open_options> options;
    // What the open's messages name: the server or the file (see typed_address).
    std::string subject;
    // The address is opened over the network (see typed_address): the subject is its server.
    bool network = false;
    // Set when the address was read as https:// from a text with no scheme: that text.
    std::string guessed_from;
};

// The opened demuxer: the format context, the reading of a stream when there is one, and the
// interrupt that bounds every blocking open and read. Opening happens on the source's opening thread;
// reading and seeking on the pipeline's demuxing thread afterwards. take_notice() may be asked from
// any thread.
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

    // What a person should learn about the media that does not end its playback, once: a piece of
    // it that could not be loaded, a file that ends long before its announced length.
    std::optional<std::string> take_notice();

private:
    void open(std::string const& address, open_options& options);
    bool ended_early();
    failure_facts facts() const noexcept;
    void follow_time(AVPacket const* packet);
    std::int64_t announced_length() const noexcept;
    void notice_short_end();
    void tell(std::string notice);
    // Tells what libav reported of the pieces the media refers to since it was last asked.
    void follow_reports();

    std::shared_ptr<interrupt_state> interrupt_;
    std::unique_ptr<stream_io> io_;
    AVFormatContext* format_ = nullptr;
    bool network_ = false;       // over http(s): a cut connection may look like the end
    std::string subject_;
    bool subject_is_server_ = false;
    std::int64_t furthest_ = 0;  // the furthest byte read so far
    // The protocols what the media refers to may use; null: any.
    char const* whitelist_ = nullptr;
    refusal refused_ = refusal::none;
    libav_reports reports_;  // heard on the thread that opens or reads
    int pieces_missing_told_ = 0;
    std::int64_t furthest_time_ = 0;  // the end of the latest packet read, from the start
    bool short_end_told_ = false;

    std::mutex notice_mutex_;
    std::optional<std::string> notice_;
};

}  // namespace quillmark
