#pragma once

#include <chrono>

#include "platform/foundation/property_set.h"

struct AVDictionary;

namespace quillmark {

using namespace platform::foundation;

// The caller's options as libavformat and its protocols take them: every entry by its key, strings as
// they are, numbers and booleans as text. Options libavformat does not know are left for it to ignore.
class open_options {
public:
    // Null options are no options. A value that is neither a string, a number nor a boolean is the
    // invalid-argument error.
    explicit open_options(IPropertySet* options);
    open_options(open_options const&) = delete;
    open_options& operator=(open_options const&) = delete;
    ~open_options();

    // How long a blocking open or read may take: the "timeout" option (microseconds, as libavformat's
    // own), the default otherwise.
    std::chrono::microseconds timeout(std::chrono::microseconds fallback) const;

    // For avformat_open_input, which consumes the entries it knows.
    AVDictionary** dictionary() noexcept { return &dictionary_; }

private:
    AVDictionary* dictionary_ = nullptr;
};

}  // namespace quillmark
