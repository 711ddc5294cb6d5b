// Platform errors: exceptions become codes on the implementing side, their details travel through the
// thread's error information, and codes become the matching errors again on the calling side.

#include <new>
#include <stdexcept>
#include <typeindex>

#include "platform/foundation/error.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

// Sends errors through the interface boundary and back: a test raises an exception or picks a
// code, lets across_interface and check_hresult translate it, and compares the code, message and
// type that come out. The details travel in a per-thread slot that GetRestrictedErrorInfo empties
// as it reads. Order therefore matters, since a read between the failure and check_hresult would
// take the message away. The slot also outlives a single test, so the fixture drains it before and
// after each one.
class FoundationError : public ::testing::Test {
protected:
    void SetUp() override { clear_error_info(); }
    void TearDown() override { clear_error_info(); }
};

TEST_F(FoundationError, ExceptionsBecomeCodesWhoseMessagesReachTheCaller) {
    struct row {
        char const* what;
        // A plain function pointer is enough because none of the lambdas in the table captures
        // anything.
        void (*raise)();
        hresult code;
        std::u16string_view message;
    };
    // The last row splits its literal after \x9C because a hex escape runs on through every hex
    // digit, and the c of "crashed" would otherwise be read as part of it.
    row const rows[] = {
        {"platform error", [] { throw hresult_error{E_ACCESSDENIED, u"The library folder is locked."}; },
         E_ACCESSDENIED, u"The library folder is locked."},
        {"platform error subclass", [] { throw hresult_disconnected{u"The player went away."}; },
         RPC_E_DISCONNECTED, u"The player went away."},
        {"platform error without a message", [] { throw hresult_error{E_FILE_NOT_FOUND}; }, E_FILE_NOT_FOUND,
         u"The file could not be found."},
        {"std::invalid_argument", [] { throw std::invalid_argument{"volume must be within 0..1"}; }, E_INVALIDARG,
         u"volume must be within 0..1"},
        {"std::out_of_range", [] { throw std::out_of_range{"track 12 of 3"}; }, E_BOUNDS, u"track 12 of 3"},
        {"std::bad_alloc", [] { throw std::bad_alloc{}; }, E_OUTOFMEMORY, u"Not enough memory."},
        {"other std::exception", [] { throw std::runtime_error{"decoder \xE2\x80\x9C" "crashed\xE2\x80\x9D"}; },
         E_FAIL, u"decoder \u201Ccrashed\u201D"},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        // Details left over from an earlier failure of the same code are replaced, never passed on.
        SetRestrictedErrorInfo(make_error_info(r.code, u"left over from an earlier call").get());
        // The stale details carry this row's own code, so matching by code could not reject them.
        // The row passes only if the conversion overwrites the slot, even when the exception has
        // no message.
        hresult code = across_interface(r.raise);
        EXPECT_EQ(code, r.code);

        hresult_error received = caught_error([&] { check_hresult(code); });
        EXPECT_EQ(received.code(), r.code);
        EXPECT_EQ(received.message(), r.message);
        EXPECT_EQ(received.what(), hstring{r.message}.to_utf8());
        EXPECT_EQ(GetRestrictedErrorInfo(), nullptr);  // the caller took the details
    }
}

TEST_F(FoundationError, CheckHresultRaisesTheErrorTypeOfTheCode) {
    struct row {
        hresult code;
        // std::type_info cannot be copied into a table, while std::type_index wraps it as a
        // comparable value.
        std::type_index type;
    };
    // The last two codes have no error class of their own here and are expected as plain
    // hresult_error.
    row const rows[] = {
        {E_INVALIDARG, typeid(hresult_invalid_argument)},
        {E_NOINTERFACE, typeid(hresult_no_interface)},
        {E_NOTIMPL, typeid(hresult_not_implemented)},
        {E_POINTER, typeid(hresult_null_pointer)},
        {REGDB_E_CLASSNOTREG, typeid(hresult_class_not_registered)},
        {RPC_E_DISCONNECTED, typeid(hresult_disconnected)},
        {E_ILLEGAL_METHOD_CALL, typeid(hresult_illegal_method_call)},
        {E_BOUNDS, typeid(hresult_error)},
        {E_FAIL, typeid(hresult_error)},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(hex_code(r.code));
        try {
            check_hresult(r.code);
            ADD_FAILURE() << "nothing was raised";
        } catch (hresult_error const& error) {
            // The catch is by reference, so typeid sees the derived type that was thrown; catching
            // by value would slice every row to hresult_error.
            EXPECT_EQ(std::type_index{typeid(error)}, r.type) << typeid(error).name();
            EXPECT_EQ(error.code(), r.code);
        }
    }
    EXPECT_NO_THROW(check_hresult(S_OK));
    EXPECT_NO_THROW(check_hresult(1));  // S_FALSE and other success codes are no errors
}

TEST_F(FoundationError, CodeWithoutDetailsGetsThePlatformText) {
    struct row {
        hresult code;
        std::u16string_view message;
    };
    // The last code has no text of its own, so its message is built from its hex digits:
    // 0x80AB1234 gives "Error 0x80AB1234."
    row const rows[] = {
        {E_BOUNDS, u"The index is out of range."},
        {RPC_E_DISCONNECTED, u"The object invoked has disconnected from its clients."},
        {REGDB_E_CLASSNOTREG, u"The class is not registered."},
        {static_cast<hresult>(0x80AB1234), u"Error 0x80AB1234."},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(hex_code(r.code));
        // The slot is empty here, so check_hresult, a directly built error and message_for must
        // all arrive at the same text.
        EXPECT_EQ(caught_error([&] { check_hresult(r.code); }).message(), r.message);
        EXPECT_EQ(hresult_error{r.code}.message(), r.message);  // raised with no message of its own
        EXPECT_EQ(message_for(r.code), r.message);
    }
}

TEST_F(FoundationError, DetailsOfAnotherFailureAreNotBorrowed) {
    SetRestrictedErrorInfo(make_error_info(E_ACCESSDENIED, u"left over from an earlier call").get());

    // The waiting details say E_ACCESSDENIED and the code is E_BOUNDS, so the mismatch makes the
    // message fall back to the platform text.
    hresult_error received = caught_error([] { check_hresult(E_BOUNDS); });

    EXPECT_EQ(received.code(), E_BOUNDS);
    EXPECT_EQ(received.message(), u"The index is out of range.");
    EXPECT_EQ(GetRestrictedErrorInfo(), nullptr);  // the stale details were taken, not left for the next caller
}

TEST_F(FoundationError, DetailsCarryTheCodeAndMessageAcrossAnInterface) {
    hresult code = across_interface([] { throw hresult_not_implemented{u"Seeking is not supported."}; });
    // Reads the slot directly instead of through check_hresult, which would have consumed it.
    auto info = GetRestrictedErrorInfo();
    ASSERT_TRUE(info);
    hresult info_code = 0;
    hstring info_message;
    ASSERT_EQ(info->GetErrorDetails(&info_code, &info_message), S_OK);
    EXPECT_EQ(info_code, code);
    EXPECT_EQ(info_message, u"Seeking is not supported.");

    // The receiving side builds its error from those details.
    hresult_not_implemented received{info};
    EXPECT_EQ(received.message(), u"Seeking is not supported.");
    // The rebuilt error keeps the same details object it was given, not a copy.
    EXPECT_EQ(received.error_info(), info);
}

}  // namespace
}  // namespace foundation_tests
