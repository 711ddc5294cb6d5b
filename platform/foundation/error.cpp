/*
 * Carries failures between exceptions and error codes. On the way out, to_hresult turns the
 * exception in flight into a code and leaves its details in a per-thread slot. On the way in,
 * throw_hresult empties that slot and throws the matching exception, which keeps the details only
 * if they describe the same code. Details therefore reach the calling side only on the thread that
 * set them, and only until the next failure there replaces them. Where no message came along, the
 * text is looked up from the code and translated.
 */
#include "platform/foundation/error.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/foundation/translation.h"

namespace platform::foundation {

namespace {

// The pair is fixed at construction, so one instance can serve both an exception and the thread's
// slot.
class restricted_error_info : public runtime_class<restricted_error_info, object_base, IRestrictedErrorInfo> {
public:
    static constexpr std::u16string_view class_name = u"Windows.Foundation.RestrictedErrorInfo";

    hresult GetErrorDetails(hresult* code, hstring* message) noexcept override {
        // Both results are required; neither is written when either pointer is null.
        if (!code || !message) return E_POINTER;
        *code = code_;
        *message = message_;
        return S_OK;
    }

protected:
    restricted_error_info(hresult code, hstring message) : code_{code}, message_{std::move(message)} {}

private:
    hresult code_;
    hstring message_;
};

thread_local com_ptr<IRestrictedErrorInfo> thread_error_info;

void originate(hresult code, hstring const& message) noexcept {
    try {
        SetRestrictedErrorInfo(make_error_info(code, message).get());
    } catch (std::bad_alloc const&) {
        SetRestrictedErrorInfo(nullptr);  // the code still travels; only its text is lost
    }
}

}  // namespace

com_ptr<IRestrictedErrorInfo> make_error_info(hresult code, hstring const& message) {
    return make<restricted_error_info>(code, message);
}

void SetRestrictedErrorInfo(IRestrictedErrorInfo* info) noexcept { thread_error_info = com_ptr{info}; }

com_ptr<IRestrictedErrorInfo> GetRestrictedErrorInfo() noexcept { return std::move(thread_error_info); }

std::string hex_code(hresult code) {
    char text[11];
    // The cast gives %X the unsigned value it expects; ten characters and the terminating zero
    // fill the array exactly.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// The sentence a code stands for, in the user's language, where an error comes without its own.
char const* sentence_for(hresult code) {
    switch (code) {
        case E_FAIL: return translatable("Unspecified error.");
        case E_NOTIMPL: return translatable("Not implemented.");
        case E_NOINTERFACE:
            return translatable("The object is not of the expected type: it does not support the interface.");
        case E_POINTER: return translatable("A required object is null.");
        case E_INVALIDARG: return translatable("The argument is not valid.");
        case E_OUTOFMEMORY: return translatable("Not enough memory.");
        case E_BOUNDS: return translatable("The index is out of range.");
        case E_ACCESSDENIED: return translatable("Access is denied.");
        case E_FILE_NOT_FOUND: return translatable("The file could not be found.");
        case E_CANCELED: return translatable("The operation was canceled.");
        case E_ILLEGAL_METHOD_CALL: return translatable("The method cannot be called in the object's current state.");
        case RPC_E_DISCONNECTED: return translatable("The object invoked has disconnected from its clients.");
        case REGDB_E_CLASSNOTREG: return translatable("The class is not registered.");
        case XAML_E_PARSE_FAILED: return translatable("The markup could not be loaded.");
        // With no sentence here, message_for builds one from the number: E_UNEXPECTED becomes
        // "Error 0x8000FFFF." before translation.
        default: return nullptr;
    }
}

hstring message_for(hresult code) {
    char const* sentence = sentence_for(code);
    return hstring::from_utf8(sentence ? std::string{translated(sentence)}
                                       : translated_with("Error %s.", {hex_code(code)}));
}

hresult_error::hresult_error(hresult code, hstring message, std::source_location)
    : code_{code}, message_{message.empty() ? message_for(code) : std::move(message)} {
    // Kept as a member because what() returns a pointer into it, which has to stay valid as long
    // as the error does.
    utf8_message_ = message_.to_utf8();
    info_ = make_error_info(code_, message_);
}

hresult_error::hresult_error(hresult code, com_ptr<IRestrictedErrorInfo> info) : code_{code} {
    hresult info_code = 0;
    hstring info_message;
    // Details are adopted only when they can be read, carry this very code and have a text.
    // Information left by an E_POINTER failure is thus not attached to a later E_FAIL, which gets
    // "Unspecified error." and fresh details instead.
    if (info && succeeded(info->GetErrorDetails(&info_code, &info_message)) && info_code == code &&
        !info_message.empty()) {
        message_ = std::move(info_message);
        info_ = std::move(info);
    } else {
        message_ = message_for(code);
        info_ = make_error_info(code_, message_);
    }
    utf8_message_ = message_.to_utf8();
}

void throw_hresult(hresult code) {
    auto info = GetRestrictedErrorInfo();
    switch (code) {
    case E_INVALIDARG: throw hresult_invalid_argument{std::move(info)};
    case E_NOINTERFACE: throw hresult_no_interface{std::move(info)};
    case E_NOTIMPL: throw hresult_not_implemented{std::move(info)};
    case E_POINTER: throw hresult_null_pointer{std::move(info)};
    case REGDB_E_CLASSNOTREG: throw hresult_class_not_registered{std::move(info)};
    case RPC_E_DISCONNECTED: throw hresult_disconnected{std::move(info)};
    case E_ILLEGAL_METHOD_CALL: throw hresult_illegal_method_call{std::move(info)};
    // Codes without a type of their own, such as E_BOUNDS, keep their value in the base class.
    default: throw hresult_error{code, std::move(info)};
    }
}

hresult to_hresult() noexcept {
    try {
        // Rethrows the exception being handled so that its type can be sorted below. The specific
        // types have to precede std::exception, their common base, or they would all become
        // E_FAIL.
        throw;
    } catch (hresult_error const& error) {
        SetRestrictedErrorInfo(error.error_info().get());
        return error.code();
    } catch (std::bad_alloc const&) {
        // Clears older details, which would otherwise be left beside this code.
        SetRestrictedErrorInfo(nullptr);
        return E_OUTOFMEMORY;
    } catch (std::invalid_argument const& error) {
        originate(E_INVALIDARG, hstring::from_utf8(error.what()));
        return E_INVALIDARG;
    } catch (std::out_of_range const& error) {
        originate(E_BOUNDS, hstring::from_utf8(error.what()));
        return E_BOUNDS;
    } catch (std::exception const& error) {
        originate(E_FAIL, hstring::from_utf8(error.what()));
        return E_FAIL;
    }
}

}  // namespace platform::foundation
