/*
 * Hooks libav's process-wide log callback to pick a few facts out of its messages before printing
 * them as usual. take_libav_log must have run for anything to be heard; then a listening_to_libav
 * object on a thread routes that thread's lines through log_line into hear, which fills its
 * libav_reports.
 */
#include "components/quillmark/libav/libav_log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "components/quillmark/libav/libav.h"

namespace quillmark {

namespace {

thread_local libav_reports* listener = nullptr;

// The name a context logs under: a connection names itself by its protocol ("http", "https").
bool named(void* context, char const* name) {
    if (!context) return false;
    // A libav context that logs has a pointer to its AVClass as its first field, hence the double
    // pointer.
    AVClass const* kind = *static_cast<AVClass const* const*>(context);
    if (!kind || !kind->item_name) return false;
    char const* item = kind->item_name(context);
    return item && std::strcmp(item, name) == 0;
}

// The lines libav writes for what the component wants to know, matched by their format.
void hear(libav_reports& reports, void* context, int level, char const* format, va_list arguments) {
    // The callback gets messages of every level, so this trace line is heard even when printing is
    // quiet.
    if (level == AV_LOG_TRACE && std::strcmp(format, "http_code=%d\n") == 0 &&
        (named(context, "http") || named(context, "https"))) {
        reports.last_http_code = va_arg(arguments, int);
    } else if (level == AV_LOG_ERROR && std::strcmp(format, "Protocol '%s' not on whitelist '%s'!\n") == 0) {
        char const* protocol = va_arg(arguments, char const*);
        reports.refused_protocol = protocol ? protocol : "";
    } else if (std::strcmp(format, "Failed to open segment %ld of playlist %d\n") == 0 ||
               std::strcmp(format, "Failed to open fragment of playlist\n") == 0) {
        ++reports.pieces_missing;
    }
}

void log_line(void* context, int level, char const* format, va_list arguments) {
    if (listener && format) {
        va_list copy;
        // Reading the arguments uses them up, so hear gets a copy and the default callback the
        // original.
        va_copy(copy, arguments);
        hear(*listener, context, level, format, copy);
        va_end(copy);
    }
    av_log_default_callback(context, level, format, arguments);
}

bool is_redirect(int code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

}  // namespace

void take_libav_log() {
    static std::once_flag once;
    std::call_once(once, [] {
        char const* level = std::getenv("QUILLMARK_AV_LOG");
        av_log_set_level(level ? std::atoi(level) : AV_LOG_QUIET);
        av_log_set_callback(&log_line);
    });
}

bool libav_reports::redirecting() const noexcept { return is_redirect(last_http_code); }

// The previous listener is kept and restored, so nested listeners must end in reverse order.
listening_to_libav::listening_to_libav(libav_reports& reports) noexcept : outer_{listener} { listener = &reports; }

listening_to_libav::~listening_to_libav() { listener = outer_; }

}  // namespace quillmark
