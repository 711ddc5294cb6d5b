#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <optional>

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
    // own), when it is given and sound.
    std::optional<std::chrono::microseconds> timeout() const;
    // Sets the option unless the caller gave it; or whatever the caller gave.
    void set_default(char const* key, char const* value);
    void set_always(char const* key, char const* value);
    // The caller's value for the key, when there is one.
    std::optional<std::string> value(char const* key) const;
    // The options as they are now: for a second open, after the first consumed the ones it knew.
    std::shared_ptr<open_options> copy() const;

    // For avformat_open_input, which consumes the entries it knows.
    AVDictionary** dictionary() noexcept { return &dictionary_; }

private:
    AVDictionary* dictionary_ = nullptr;
};

}  // namespace quillmark
