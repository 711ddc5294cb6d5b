#pragma once

#include <cstdint>

namespace platform::foundation {

// A platform error code: negative values are failures.
using hresult = std::int32_t;

inline constexpr hresult S_OK = 0;
inline constexpr hresult S_FALSE = 1;  // succeeded, with nothing to give
inline constexpr hresult E_NOTIMPL = static_cast<hresult>(0x80004001);
inline constexpr hresult E_NOINTERFACE = static_cast<hresult>(0x80004002);
inline constexpr hresult E_POINTER = static_cast<hresult>(0x80004003);
inline constexpr hresult E_FAIL = static_cast<hresult>(0x80004005);
inline constexpr hresult E_UNEXPECTED = static_cast<hresult>(0x8000FFFF);
inline constexpr hresult E_PENDING = static_cast<hresult>(0x8000000A);
inline constexpr hresult E_ILLEGAL_METHOD_CALL = static_cast<hresult>(0x8000000E);
inline constexpr hresult E_BOUNDS = static_cast<hresult>(0x8000000B);
inline constexpr hresult E_ACCESSDENIED = static_cast<hresult>(0x80070005);
inline constexpr hresult E_OUTOFMEMORY = static_cast<hresult>(0x8007000E);
inline constexpr hresult E_INVALIDARG = static_cast<hresult>(0x80070057);
inline constexpr hresult E_FILE_NOT_FOUND = static_cast<hresult>(0x80070002);
inline constexpr hresult E_CANCELED = static_cast<hresult>(0x800704C7);
inline constexpr hresult RPC_E_DISCONNECTED = static_cast<hresult>(0x80010108);
inline constexpr hresult REGDB_E_CLASSNOTREG = static_cast<hresult>(0x80040154);
inline constexpr hresult XAML_E_PARSE_FAILED = static_cast<hresult>(0x802B000A);

constexpr bool failed(hresult code) noexcept { return code < 0; }
constexpr bool succeeded(hresult code) noexcept { return code >= 0; }

// Raises the platform error for a failure code, taking its message from the thread's error information
// when that describes the same failure. Defined with the error types; declared here so that the
// reference plumbing can raise without depending on them.
[[noreturn]] void throw_hresult(hresult code);

// The calling side of every platform interface: a failure code becomes an exception.
inline void check_hresult(hresult code) {
    if (failed(code)) throw_hresult(code);
}

}  // namespace platform::foundation
