#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// An address as a person types or pastes it, read as what to open.
struct typed_address {
    std::string address;  // what libavformat opens
    // What messages name: the local file's path, or the server ("example.com", "127.0.0.1:8080");
    // empty when there is neither.
    std::string subject;
    // Whether it is opened over the network: the address of a scheme other than file: that says where
    // it goes ("rtsp://..."), or a text read as https://. Local paths and file: URIs are not, whatever
    // host they name. The component asks this alone where it matters whether media is on the network.
    bool network = false;
    // A text with no scheme that names no local file but reads as a server and a path
    // ("example.com/live.m3u8") is opened as https://; this is the text as it was typed then.
    std::string guessed_from;
};

// Surrounding white space and one pair of surrounding quotes go; a file:// URI (on no host, or on
// localhost) is its percent-decoded path; every other scheme stays as written.
typed_address read_typed_address(std::string_view typed);

}  // namespace quillmark
