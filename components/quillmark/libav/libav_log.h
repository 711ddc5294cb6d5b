#pragma once

#include <string>

namespace quillmark {

// libav speaks through one log callback for the whole process. The component prints what it says
// as libav would (quiet unless QUILLMARK_AV_LOG=<libav level> asks, 32 for information), and hears,
// on the threads that open and read media, what libav reports nowhere else.
void take_libav_log();

// What libav reported on a thread while the reports were listened to there.
struct libav_reports {
    int last_http_code = 0;        // the code of the last answer read by http; 0 before any
    std::string refused_protocol;  // the last protocol the protocol whitelist kept closed
    int pieces_missing = 0;        // segments of a playlist or manifest that could not be opened

    // Whether the last answer was a redirect: a request that ended while still being sent elsewhere
    // failed in a redirect loop, which libav reports as a bare input/output error.
    bool redirecting() const noexcept;
};

// Listens to libav on this thread for the reports while it lives.
class listening_to_libav {
public:
    explicit listening_to_libav(libav_reports& reports) noexcept;
    listening_to_libav(listening_to_libav const&) = delete;
    listening_to_libav& operator=(listening_to_libav const&) = delete;
    ~listening_to_libav();

private:
    libav_reports* outer_;
};

}  // namespace quillmark
