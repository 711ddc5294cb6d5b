#pragma once

#include <string>

#include "platform/foundation/error.h"

namespace quillmark {

using namespace platform::foundation;

// What the component was doing when libav failed; the same code reads differently at each.
enum class failure_stage {
    opening,   // opening the media: nothing has played yet
    playing,   // reading the media after it opened
    decoding,  // a stream's decoder gave nothing but errors
};

// What the media referred to and the player would not open for it.
enum class refusal {
    none,
    picked_file,       // a picked file names other files or addresses
    network_playlist,  // a playlist or manifest from the network names local files or other non-network things
};

struct failure_facts {
    bool deadline_fired = false;  // the component's own time limit ended the operation
    bool network = false;         // the media comes over a connection
    bool trickled = false;        // bytes were still coming in when the deadline fired
    bool redirect_loop = false;   // the server answered with a redirect until libav gave up
    bool pieces_missing = false;  // segments a playlist or manifest names could not be opened
    refusal refused = refusal::none;
    // What the media is, for the sentence to name: a server ("example.com:8080") or a file's path.
    std::string subject;
    bool subject_is_server = false;
};

// A stream whose pictures are larger than the player shows.
inline constexpr hresult E_PICTURE_TOO_LARGE = static_cast<hresult>(0xC00D36B4);  // an invalid media type

// libav's own text for a code: "No such file or directory".
std::string av_text(int av_code);

// The platform error for a libav failure: one plain sentence for a person, then libav's own text in
// parentheses as the technical detail, with the platform code that matches it.
hresult_error av_failure(int av_code, failure_stage stage, failure_facts facts = {});

// A connection that ended before the length it announced; libav often reports this as a plain end.
hresult_error connection_lost(int av_code);

// The failure the exception being handled stands for, on a thread that reports failures as values.
hresult_error failure_in_flight();

}  // namespace quillmark
