#include "components/quillmark/open/media_input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav_log.h"
#include "components/quillmark/open/open_options.h"
#include "components/quillmark/open/web_page.h"
#include "platform/foundation/translation.h"

namespace quillmark {

namespace {

using platform::foundation::translatable;
using platform::foundation::translated;
using platform::foundation::translated_with;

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

// "1:05" or "1:02:05".
std::string clock_text(std::int64_t microseconds) {
    std::int64_t seconds = std::max<std::int64_t>(0, microseconds / 1'000'000);
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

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
    : interrupt_{std::move(interrupt)}, subject_{request.subject}, subject_is_server_{request.network} {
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
        whitelist_ = nothing_else;
    else if (remote)
        whitelist_ = network_only;
    if (whitelist_) options.set_always("protocol_whitelist", whitelist_);

    format_ = avformat_alloc_context();
    if (!format_) throw std::bad_alloc{};
    format_->interrupt_callback = interrupt_->callback();
    interrupt_->watch_progress([this] { return format_ && format_->pb ? format_->pb->bytes_read : 0; });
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
        interrupt_->watch_progress(nullptr);
        // avformat_open_input frees the context when it fails; a later failure leaves it to close here.
        if (format_) avformat_close_input(&format_);
        throw;
    }
}

void media_input::open(std::string const& address, open_options& options) {
    armed deadline{*interrupt_};
    listening_to_libav listening{reports_};
    int result = avformat_open_input(&format_, address.c_str(), nullptr, options.dictionary());
    if (result < 0) {
        follow_reports();
        failure_facts why = facts();
        why.redirect_loop = reports_.redirecting();
        // A web page is not media; someone else may find the media on it.
        if (result == AVERROR_INVALIDDATA && network_ && !io_ &&
            answers_with_web_page(address, *options.dictionary(), interrupt_->callback()))
            throw web_page_found{av_failure(result, failure_stage::opening, why)};
        throw av_failure(result, failure_stage::opening, why);
    }
    result = avformat_find_stream_info(format_, nullptr);
    // Probing that fails leaves the streams as the header described them; only a stopped probe
    // (a server that went silent) ends the open.
    follow_reports();
    if (result < 0 && interrupt_->deadline_fired()) throw av_failure(result, failure_stage::opening, facts());
    if (format_->pb) furthest_ = std::max<std::int64_t>(furthest_, format_->pb->pos);
    // Without buffering, the packets that probing read are gone; media that can go back starts from
    // its beginning again (a live stream simply goes on from where it is).
    if ((format_->flags & AVFMT_FLAG_NOBUFFER) && can_seek()) seek(0);
}

media_input::~media_input() {
    interrupt_->watch_progress(nullptr);
    avformat_close_input(&format_);
}

failure_facts media_input::facts() const noexcept {
    failure_facts why;
    why.deadline_fired = interrupt_->deadline_fired();
    why.network = network_;
    why.trickled = why.deadline_fired && interrupt_->cut_off_trickle();
    why.refused = refused_;
    why.pieces_missing = reports_.pieces_missing > 0;
    why.subject = subject_;
    why.subject_is_server = subject_is_server_;
    return why;
}

void media_input::follow_reports() {
    if (!reports_.refused_protocol.empty()) {
        reports_.refused_protocol.clear();
        refused_ = whitelist_ == nothing_else ? refusal::picked_file : refusal::network_playlist;
        tell(refused_ == refusal::picked_file
                 ? translated("The player did not open a file or address that this file names.")
                 : translated("The player did not open a local file that this playlist from the network names."));
    }
    if (reports_.pieces_missing > pieces_missing_told_) {
        pieces_missing_told_ = reports_.pieces_missing;
        tell(translated("Part of this media could not be loaded and was skipped."));
    }
}

void media_input::tell(std::string notice) {
    std::lock_guard lock{notice_mutex_};
    notice_ = std::move(notice);
}

std::optional<std::string> media_input::take_notice() {
    std::lock_guard lock{notice_mutex_};
    return std::exchange(notice_, std::nullopt);
}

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
        listening_to_libav listening{reports_};
        result = av_read_frame(format_, packet);
    }
    follow_reports();
    if (format_->pb) furthest_ = std::max<std::int64_t>(furthest_, format_->pb->pos);
    if (result >= 0) follow_time(packet);
    return result;
}

void media_input::follow_time(AVPacket const* packet) {
    if (packet->pts == AV_NOPTS_VALUE || packet->size <= 0 || (packet->flags & AV_PKT_FLAG_CORRUPT)) return;
    AVStream const* stream = format_->streams[packet->stream_index];
    std::int64_t end =
        av_rescale_q(packet->pts + std::max<std::int64_t>(0, packet->duration), stream->time_base, microseconds_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        end -= av_rescale_q(stream->start_time, stream->time_base, microseconds_base);
    furthest_time_ = std::max(furthest_time_, end);
}

// The length the played streams announce; for a length libav guessed from the bit rate, none.
std::int64_t media_input::announced_length() const noexcept {
    if (format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return 0;
    std::int64_t longest = 0;
    bool every_stream_says = true;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream const* stream = format_->streams[i];
        if (stream->discard == AVDISCARD_ALL) continue;
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) {
            every_stream_says = false;
            continue;
        }
        longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, microseconds_base));
    }
    return every_stream_says && longest > 0 ? longest : duration();
}

// A header that misstates the length a little is left alone; media that ends long before it is cut.
void media_input::notice_short_end() {
    if (short_end_told_) return;
    std::int64_t announced = announced_length();
    if (announced <= 0) return;
    constexpr std::int64_t slack = 2'000'000;  // microseconds
    if (announced - furthest_time_ <= std::max(slack, announced / 10)) return;
    short_end_told_ = true;
    tell(translated_with("This media ends at %s, long before the %s it announces: it is cut short.",
                         {clock_text(furthest_time_), clock_text(announced)}));
}

int media_input::seek(std::int64_t position) {
    armed deadline{*interrupt_, armed::limit::stall};
    listening_to_libav listening{reports_};
    std::int64_t target = start_time() + std::max<std::int64_t>(0, position);
    // In the time base of the stream the demuxer seeks by, rounded down: libavformat rounds a
    // microsecond time to the nearest tick, so a time just before a key frame (a frame stepped back
    // from it) landed on the key frame and the picture before it was never decoded.
    int stream = av_find_default_stream_index(format_);
    int result = -1;
    if (stream >= 0 && static_cast<unsigned>(stream) < format_->nb_streams) {
        AVRational base = format_->streams[stream]->time_base;
        auto rounding = static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX);
        result = av_seek_frame(format_, stream, av_rescale_q_rnd(target, AV_TIME_BASE_Q, base, rounding),
                               AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0) result = av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD);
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
    failure_facts facts = this->facts();
    // What was refused while playing was told as a notice; it does not explain a failure.
    facts.refused = refusal::none;
    if (code != AVERROR_EOF) return av_failure(code, failure_stage::playing, facts);
    if (format_->pb && format_->pb->error < 0 && format_->pb->error != AVERROR_EOF) {
        int error = format_->pb->error;
        if (network_ && !facts.deadline_fired) return connection_lost(error);
        return av_failure(error, failure_stage::playing, facts);
    }
    if (network_ && ended_early()) {
        if (facts.deadline_fired || interrupt_->deadline_fired()) {
            facts.deadline_fired = true;
            return av_failure(code, failure_stage::playing, facts);
        }
        return connection_lost(code);
    }
    notice_short_end();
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
