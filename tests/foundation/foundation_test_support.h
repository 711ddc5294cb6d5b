#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/error.h"

namespace platform::foundation {
// Platform strings print as their UTF-8 text in failure messages.
inline void PrintTo(hstring const& text, std::ostream* out) { *out << '"' << text.to_utf8() << '"'; }
}  // namespace platform::foundation

namespace foundation_tests {

using namespace platform::foundation;

// An object that writes "~name" into a log when it goes away, and may hold another one.
class logged_object : public runtime_class<logged_object> {
public:
    static constexpr guid iid = parse_guid("4AC69800-D169-4770-88E9-5D05EED0B915");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.LoggedObject";

    std::string const& name() const noexcept { return name_; }

    com_ptr<logged_object> held;

protected:
    logged_object(std::vector<std::string>& log, std::string name) : log_{log}, name_{std::move(name)} {}
    ~logged_object() override { log_.push_back("~" + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Runs `body` the way the implementing side of a platform interface does: an error it raises becomes
// its code, with the details left as the thread's error information.
template <typename Body>
hresult across_interface(Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

// The platform error that `body` raises; a test failure when it raises none.
template <typename Body>
hresult_error caught_error(Body&& body) {
    try {
        body();
    } catch (hresult_error const& error) {
        return error;
    }
    ADD_FAILURE() << "no platform error was raised";
    return hresult_error{S_OK};
}

// Empties the thread's error information, so that a test starts without details left by another.
inline void clear_error_info() { (void)GetRestrictedErrorInfo(); }

}  // namespace foundation_tests
