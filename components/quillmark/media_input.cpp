#include "components/quillmark/media_input.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "components/quillmark/av_error.h"
#include "components/quillmark/open_options.h"

namespace quillmark {

namespace {

// Live streams ask for a quick start: a little probing, no buffering.
constexpr std::int64_t low_latency_probe_bytes = 32 * 1024;
constexpr std::int64_t low_latency_analysis = 500'000;  // microseconds

bool starts_with_scheme(std::string const& address, std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), address.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Over http, a connection that breaks while playing is made again a few times before playback gives
// up, unless the caller chose otherwise. A connection refused at the start is not tried again.
constexpr std::pair<char const*, char const*> reconnecting[] = {
    {"reconnect", "1"},
    {"reconnect_delay_max", "2"},
};

// What media may open besides itself, by the protocols libavformat reaches resources through:
// - a picked file is that file: a list or manifest in it (ffconcat, DASH, HLS) opens nothing else on
//   its behalf, neither other files nor the network (no protocol has this name);
// - a network address, and every playlist or manifest it serves, stays on the network: never local
//   files, pipes, sockets, other streams' pieces (concat:, subfile:) or inline data.
constexpr char const* nothing_else = "none";
constexpr char const* network_only =
    "http,https,tcp,tls,udp,rtp,srtp,rtsp,rtsps,rtmp,rtmps,rtmpt,rtmpte,rtmpts,rtmpe,srt,crypto,httpproxy";
constexpr std::string_view network_schemes[] = {
    "http:", "https:", "tcp:",   "tls:",    "udp:",    "rtp:",   "srtp:", "rtsp:",     "rtsps:",
    "rtmp:", "rtmps:", "rtmpt:", "rtmpte:", "rtmpts:", "rtmpe:", "srt:",  "hls+http:", "hls+https:"};

// The deadline stays armed for the operation it bounds and is lifted after it, however it ends.
class armed {
public:
    enum class limit { opening, stall };
    explicit armed(interrupt_state& interrupt, limit which = limit::opening) noexcept : interrupt_{interrupt} {
        if (which == limit::stall)
            interrupt_.arm_for_stall();
        else
            interrupt_.arm();
    }
    armed(armed const&) = delete;
    armed& operator=(armed const&) = delete;
    ~armed() { interrupt_.disarm(); }

private:
    interrupt_state& interrupt_;
};

}  // namespace

media_input::media_input(open_request const& request, std::shared_ptr<interrupt_state> interrupt)
    : interrupt_{std::move(interrupt)} {
    open_options& options = *request.options;
    if (auto timeout = options.timeout()) interrupt_->set_timeout(*timeout);
    network_ = !request.stream &&
               (starts_with_scheme(request.address, "http:") || starts_with_scheme(request.address, "https:"));
    if (network_)
        for (auto [key, value] : reconnecting) options.set_default(key, value);
    bool remote = !request.stream &&
                  std::any_of(std::begin(network_schemes), std::end(network_schemes),
                              [&](std::string_view scheme) { return starts_with_scheme(request.address, scheme); });
    if (request.stream)
        options.set_always("protocol_whitelist", nothing_else);
    else if (remote)
        options.set_always("protocol_whitelist", network_only);

    format_ = avformat_alloc_context();
    if (!format_) throw std::bad_alloc{};
    format_->interrupt_callback = interrupt_->callback();
    if (request.low_latency) {
        format_->flags |= AVFMT_FLAG_NOBUFFER | AVFMT_FLAG_FLUSH_PACKETS;
        format_->probesize = low_latency_probe_bytes;
        format_->max_analyze_duration = low_latency_analysis;
    }
    try {
        if (request.stream) {
            io_ = std::make_unique<stream_io>(request.stream, *interrupt_);
            format_->pb = io_->context();
        }
        open(request.address, options);
    } catch (...) {
        // avformat_open_input frees the context when it fails; a later failure leaves it to close here.
        if (format_) avformat_close_input(&format_);
        throw;
    }
}

void media_input::open(std::string const& address, open_options& options) {
    armed deadline{*interrupt_};
    int result = avformat_open_input(&format_, address.c_str(), nullptr, options.dictionary());
    if (result < 0) throw av_failure(result, failure_stage::opening, {interrupt_->deadline_fired(), network_});
    result = avformat_find_stream_info(format_, nullptr);
    // Probing that fails leaves the streams as the header described them; only a stopped probe
    // (a server that went silent) ends the open.
    if (result < 0 && interrupt_->deadline_fired()) throw av_failure(result, failure_stage::opening, {true, network_});
    if (format_->pb) furthest_ = std::max<std::int64_t>(furthest_, format_->pb->pos);
    // Without buffering, the packets that probing read are gone; media that can go back starts from
    // its beginning again (a live stream simply goes on from where it is).
    if ((format_->flags & AVFMT_FLAG_NOBUFFER) && can_seek()) seek(0);
}

media_input::~media_input() { avformat_close_input(&format_); }

std::int64_t media_input::start_time() const noexcept {
    return format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;
}

std::int64_t media_input::duration() const noexcept {
    return format_->duration == AV_NOPTS_VALUE || format_->duration < 0 ? 0 : format_->duration;
}

bool media_input::can_seek() const noexcept {
    if (duration() <= 0) return false;
    if (format_->pb) return (format_->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
    return format_->iformat->read_seek || format_->iformat->read_seek2;
}

int media_input::read(AVPacket* packet) {
    int result;
    {
        armed deadline{*interrupt_, armed::limit::stall};
        result = av_read_frame(format_, packet);
    }
    if (format_->pb) furthest_ = std::max<std::int64_t>(furthest_, format_->pb->pos);
    return result;
}

int media_input::seek(std::int64_t position) {
    armed deadline{*interrupt_, armed::limit::stall};
    std::int64_t target = start_time() + std::max<std::int64_t>(0, position);
    int result = av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) result = avformat_seek_file(format_, -1, INT64_MIN, target, INT64_MAX, 0);
    if (result >= 0) {
        interrupt_->forget_deadline();
        // A read given up for this seek left its error behind; it says nothing of the new position.
        if (format_->pb) format_->pb->error = 0;
    }
    return result;
}

std::optional<hresult_error> media_input::failure_at_end(int code) {
    if (interrupt_->canceled()) return std::nullopt;  // the source is closing: nobody is told
    // A deadline that ended a read explains the failure that follows it, whatever code libav gave.
    failure_facts facts{interrupt_->deadline_fired(), network_};
    if (code != AVERROR_EOF) return av_failure(code, failure_stage::playing, facts);
    if (format_->pb && format_->pb->error < 0 && format_->pb->error != AVERROR_EOF) {
        int error = format_->pb->error;
        if (network_ && !facts.deadline_fired) return connection_lost(error);
        return av_failure(error, failure_stage::playing, facts);
    }
    if (network_ && ended_early()) {
        if (facts.deadline_fired || interrupt_->deadline_fired()) return av_failure(code, failure_stage::playing, {true});
        return connection_lost(code);
    }
    return std::nullopt;
}

bool media_input::ended_early() {
    AVIOContext* pb = format_->pb;
    if (!pb || (format_->iformat->flags & AVFMT_NOFILE)) return false;
    std::int64_t announced = avio_size(pb);
    if (announced <= 0 || furthest_ >= announced) return false;
    // The demuxer may simply not need the rest (a trailing box); a byte past what was read tells a
    // cut connection from an early end.
    if (pb->eof_reached || !(pb->seekable & AVIO_SEEKABLE_NORMAL)) return true;
    armed deadline{*interrupt_};
    if (avio_seek(pb, furthest_, SEEK_SET) < 0) return true;
    std::uint8_t next = 0;
    return avio_read(pb, &next, 1) <= 0;
}

}  // namespace quillmark
