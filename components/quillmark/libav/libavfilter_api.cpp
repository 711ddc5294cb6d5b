/*
 * Loads libavfilter at run time and hands out a table of its functions. The first call to library
 * opens it and stores either a full table or the reason for failure; libavfilter then returns the
 * table or throws, and filter_graph_free goes through the same table to free graphs.
 */
#include "components/quillmark/libav/libavfilter_api.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <string>

#include "components/quillmark/convert/sample.h"
#include "platform/foundation/translation.h"

extern "C" {
#include <libavfilter/version.h>
}

namespace quillmark {

namespace {

// The library of the version the component was built with; it stays open for the process.
std::optional<libavfilter_api> open_libavfilter(std::string& failure) {
    // Major version 10 gives "libavfilter.so.10"; the major marks the binary interface, so the
    // function types taken from the headers fit the library.
    std::string name = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
    // RTLD_NOW resolves undefined symbols here, so a missing dependency fails at this point rather
    // than in a later call.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        char const* why = dlerror();
        failure = why ? why : name;
        return std::nullopt;
    }
    libavfilter_api api{};
    bool complete = true;
    auto find = [&](auto& function, char const* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
        if (!function) {
            complete = false;
            // With several symbols missing, the last one looked up is the one reported.
            failure = symbol;
        }
    };
    find(api.get_by_name, "avfilter_get_by_name");
    find(api.graph_alloc, "avfilter_graph_alloc");
    find(api.graph_alloc_filter, "avfilter_graph_alloc_filter");
    find(api.graph_config, "avfilter_graph_config");
    find(api.graph_create_filter, "avfilter_graph_create_filter");
    find(api.graph_free, "avfilter_graph_free");
    find(api.init_str, "avfilter_init_str");
    find(api.link, "avfilter_link");
    find(api.graph_parse_ptr, "avfilter_graph_parse_ptr");
    find(api.inout_alloc, "avfilter_inout_alloc");
    find(api.inout_free, "avfilter_inout_free");
    find(api.buffersrc_add_frame_flags, "av_buffersrc_add_frame_flags");
    find(api.buffersink_get_frame, "av_buffersink_get_frame");
    find(api.buffersink_get_time_base, "av_buffersink_get_time_base");
    // All or nothing: callers can use the members without checking them for null.
    if (!complete) return std::nullopt;
    return api;
}

// The library as opened on the first call, for the process.
struct opened_library {
    std::once_flag opening;
    std::optional<libavfilter_api> api;
    std::string failure;
};

opened_library& library() {
    static opened_library opened;
    // A failed load is remembered too: later calls do not try again, and libavfilter throws with
    // the same reason each time.
    std::call_once(opened.opening, [] { opened.api = open_libavfilter(opened.failure); });
    return opened;
}

}  // namespace

libavfilter_api const& libavfilter(char const* needed_for) {
    opened_library& opened = library();
    if (!opened.api)
        throw hresult_error{E_FAIL, hstring::from_utf8(platform::foundation::translated_with(
                                        "The player cannot %s: libavfilter could not be loaded (%s).",
                                        {platform::foundation::translated(needed_for), opened.failure}))};
    return *opened.api;
}

void filter_graph_free::operator()(AVFilterGraph* graph) const noexcept {
    // A graph exists only where the library opened.
    if (graph && library().api) library().api->graph_free(&graph);
}

}  // namespace quillmark
