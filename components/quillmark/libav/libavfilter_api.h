#pragma once

#include <cstdint>  // libav's headers take INT64_C and the like from it
#include <memory>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace quillmark {

// The few functions of libavfilter the component calls (sound at another speed, pictures that swscale
// alone cannot make), from the library opened when they are first needed: it and what it brings
// (speech synthesis among them) take about 11 MiB and 14 ms to load, which most media never needs.
struct libavfilter_api {
    decltype(&::avfilter_get_by_name) get_by_name;
    decltype(&::avfilter_graph_alloc) graph_alloc;
    decltype(&::avfilter_graph_alloc_filter) graph_alloc_filter;
    decltype(&::avfilter_graph_config) graph_config;
    decltype(&::avfilter_graph_create_filter) graph_create_filter;
    decltype(&::avfilter_graph_free) graph_free;
    decltype(&::avfilter_init_str) init_str;
    decltype(&::avfilter_link) link;
    decltype(&::avfilter_graph_parse_ptr) graph_parse_ptr;
    decltype(&::avfilter_inout_alloc) inout_alloc;
    decltype(&::avfilter_inout_free) inout_free;
    decltype(&::av_buffersrc_add_frame_flags) buffersrc_add_frame_flags;
    decltype(&::av_buffersink_get_frame) buffersink_get_frame;
    // Deinterlacing: its pictures come in a time base of its own (half the one put in, a field each).
    decltype(&::av_buffersink_get_time_base) buffersink_get_time_base;
};

// Opened on the first call; when it cannot be, raises an error a person can read, saying that the
// player cannot do `needed_for` ("play at another speed").
libavfilter_api const& libavfilter(char const* needed_for);

// An owner for a graph made through the library: it frees the graph and all its filters.
struct filter_graph_free {
    void operator()(AVFilterGraph* graph) const noexcept;
};
using filter_graph_ptr = std::unique_ptr<AVFilterGraph, filter_graph_free>;

}  // namespace quillmark
