#pragma once

#include <string>

#include "components/quillmark/libav/av_error.h"
#include "components/quillmark/libav/libav.h"
#include "components/quillmark/open/web_page_formats.h"

namespace quillmark {

class interrupt_state;
class open_options;

// libav could not read an http(s) address because it answers with a web page: the content is
// libav's own failure, for whoever does not look for web pages.
struct web_page_found : hresult_error {
    explicit web_page_found(hresult_error const& failure) : hresult_error{failure} {}
};

// Whether an http(s) address that libav could not read answers with a web page: its Content-Type
// says HTML, or its first bytes are HTML. Asked once libav has given up on it, under the same
// interrupt.
bool answers_with_web_page(std::string const& address, AVDictionary const* options, AVIOInterruptCB const& interrupt);

// The media on a web page, as yt-dlp finds it. yt-dlp runs as a program of its own, for at most
// `web_page_timeout` (microseconds; 20 s unless the options say), and is killed when the open is
// cancelled. The options may name the program (`web_page_program`, "yt-dlp" on PATH otherwise) and
// the tallest picture wanted (`web_page_height`; the tallest screen's height otherwise, as the
// desktop told it, else 1080). Every failure is the platform error with its sentence.
web_page_answer resolve_web_page(std::string const& address, open_options const& options, interrupt_state& interrupt);

}  // namespace quillmark
