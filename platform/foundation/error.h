#pragma once

#include <exception>
#include <source_location>
#include <string>

#include "platform/foundation/object.h"

namespace platform::foundation {

// The error details that travel beside a failure code from the side that raised it to the side that
// receives the code.
struct IRestrictedErrorInfo : virtual IInspectable {
    static constexpr guid iid = parse_guid("0A4DD8E3-1A0D-4367-AED3-0E4B99E1F3DF");
    virtual hresult GetErrorDetails(hresult* code, hstring* message) noexcept = 0;

protected:
    ~IRestrictedErrorInfo() = default;
};

// A platform error: a code and a message, raised as an exception inside and turned into its code
// where it crosses a platform interface.
class hresult_error : public std::exception {
public:
    explicit hresult_error(hresult code, hstring message = {},
                           std::source_location where = std::source_location::current());
    // The error that a code received across an interface describes, with the details that came along.
    hresult_error(hresult code, com_ptr<IRestrictedErrorInfo> info);

    hresult code() const noexcept { return code_; }
    hstring const& message() const noexcept { return message_; }
    com_ptr<IRestrictedErrorInfo> const& error_info() const noexcept { return info_; }
    char const* what() const noexcept override { return utf8_message_.c_str(); }

private:
    hresult code_;
    hstring message_;
    std::string utf8_message_;
    com_ptr<IRestrictedErrorInfo> info_;
};

#define PLATFORM_DECLARE_ERROR(name, code_value)                                                  \
    struct name : hresult_error {                                                                 \
        explicit name(hstring message = {}, std::source_location where = std::source_location::current()) \
            : hresult_error(code_value, std::move(message), where) {}                             \
        explicit name(com_ptr<IRestrictedErrorInfo> info) : hresult_error(code_value, std::move(info)) {} \
    }
PLATFORM_DECLARE_ERROR(hresult_invalid_argument, E_INVALIDARG);
PLATFORM_DECLARE_ERROR(hresult_no_interface, E_NOINTERFACE);
PLATFORM_DECLARE_ERROR(hresult_not_implemented, E_NOTIMPL);
PLATFORM_DECLARE_ERROR(hresult_null_pointer, E_POINTER);
PLATFORM_DECLARE_ERROR(hresult_class_not_registered, REGDB_E_CLASSNOTREG);
PLATFORM_DECLARE_ERROR(hresult_disconnected, RPC_E_DISCONNECTED);
PLATFORM_DECLARE_ERROR(hresult_illegal_method_call, E_ILLEGAL_METHOD_CALL);
#undef PLATFORM_DECLARE_ERROR

// The implementing side of every platform interface, called inside `catch (...)`: the exception in
// flight becomes its code, and its message is left as the thread's error information. Exceptions that
// are not errors at all (neither platform nor standard library ones) are a programming fault and end
// the process.
hresult to_hresult() noexcept;

// The platform's text for a code, used when a failure arrives without a message of its own.
hstring message_for(hresult code);

// "0x80004005"
std::string hex_code(hresult code);

// The thread's current error information: set by the implementing side, taken by the calling side.
void SetRestrictedErrorInfo(IRestrictedErrorInfo* info) noexcept;
com_ptr<IRestrictedErrorInfo> GetRestrictedErrorInfo() noexcept;  // takes it: the slot is empty afterwards

com_ptr<IRestrictedErrorInfo> make_error_info(hresult code, hstring const& message);

}  // namespace platform::foundation
