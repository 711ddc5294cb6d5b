/*
 * Both scripted create calls record their arguments and then share one private function, which
 * takes the oldest queued answer, or creates an object with a source when none is queued. The
 * caller receives the only strong reference to a created object. The factory keeps just a weak
 * one, so tests can see when the page lets go.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/foundation.h"
#include "platform/quillmark/quillmark_mss.h"

// A stand-in for the media-source component: it answers each create call from a script and records
// what it was given.
namespace fakes {

using namespace platform::foundation;
using platform::media::IMediaSource;
using platform::quillmark::IQuillmarkMSS;
using platform::quillmark::IQuillmarkMSSStatics;
using platform::storage::IRandomAccessStream;

class FakeSource : public runtime_class<FakeSource, object_base, IMediaSource> {
public:
    static constexpr std::u16string_view class_name = u"Fakes.Source";

protected:
    FakeSource() = default;
};

class FakeComponentObject : public runtime_class<FakeComponentObject, object_base, IQuillmarkMSS> {
public:
    static constexpr guid iid = parse_guid("3C0E8A4B-2C1D-4B6F-9E3A-7D54C1B2A901");
    static constexpr std::u16string_view class_name = u"Quillmark.QuillmarkMSS";

    // Succeeds even without a source and then gives null, so a caller has to check the pointer as
    // well as the result. Otherwise the caller gets its own reference to the same source on every
    // call.
    hresult GetSource(IMediaSource** source) noexcept override {
        ++getSourceCalls;
        *source = com_ptr<IMediaSource>{source_}.detach();
        return S_OK;
    }
    com_ptr<IMediaSource> const& source() const { return source_; }
    int getSourceCalls = 0;

protected:
    explicit FakeComponentObject(bool withSource) {
        if (withSource) source_ = make<FakeSource>();
    }

private:
    com_ptr<IMediaSource> source_;
};

struct CreateCall {
    enum class Kind { stream, address } kind;
    std::u16string address;
    bool firstFlag = false;
    bool secondFlag = false;
    // No value means a null options pointer, while 0 means a set was passed and was empty.
    std::optional<std::uint32_t> optionCount;  // entries of the options set, when one was passed
    std::uint64_t streamSize = 0;
    bool previousAlive = false;  // whether the object of the previous answer still lived during the call
};

class FakeQuillmark : public runtime_class<FakeQuillmark, object_base, IActivationFactory, IQuillmarkMSSStatics> {
public:
    static constexpr std::u16string_view class_name = u"Quillmark.QuillmarkMSS";

    // What the next create call answers.
    void answerObject(bool withSource = true) { script_.push_back({Answer::object, withSource, {}, {}}); }
    void answerNull() { script_.push_back({Answer::null, false, {}, {}}); }
    void answerError(hresult code, std::u16string message) { script_.push_back({Answer::error, false, code, message}); }

    std::vector<CreateCall> const& calls() const { return calls_; }
    // Null before the first object and once the last one is released. The result is a strong
    // reference, so keeping it prolongs the object's life.
    com_ptr<FakeComponentObject> lastObject() const { return last_.get(); }

    hresult ActivateInstance(IInspectable** instance) noexcept override {
        *instance = nullptr;
        return E_NOTIMPL;
    }
    // Fails without recording a call or using up an answer, so a page that took this way would
    // show up as a missing call.
    hresult CreateFromStreamWithOptions(IRandomAccessStream*, bool, bool, IPropertySet*, IQuillmarkMSS** result) noexcept override {
        *result = nullptr;
        return E_NOTIMPL;
    }
    hresult CreateFromStream(IRandomAccessStream* stream, bool firstFlag, bool secondFlag,
                             IQuillmarkMSS** result) noexcept override {
        // The previous object is looked at here because answer() may point last_ at a new one. A
        // null stream leaves the size at 0.
        CreateCall call{CreateCall::Kind::stream, {}, firstFlag, secondFlag, std::nullopt, 0, bool(last_.get())};
        if (stream) stream->Size(&call.streamSize);
        return answer(call, result);
    }
    hresult CreateFromAddress(hstring const& address, bool firstFlag, bool secondFlag, IPropertySet* options,
                              IQuillmarkMSS** result) noexcept override {
        CreateCall call{CreateCall::Kind::address, std::u16string{address.view()}, firstFlag, secondFlag, std::nullopt, 0,
                        bool(last_.get())};
        if (options) {
            std::uint32_t size = 0;
            options->Size(&size);
            call.optionCount = size;
        }
        return answer(call, result);
    }

protected:
    FakeQuillmark() = default;

private:
    struct Answer {
        enum Kind { object, null, error } kind;
        bool withSource;
        hresult code;
        std::u16string message;
    };

    // The call is recorded before the answer is chosen, so calls that fail or give null are
    // counted too.
    hresult answer(CreateCall const& call, IQuillmarkMSS** result) noexcept {
        calls_.push_back(call);
        *result = nullptr;
        // Copied out, since erasing the front entry would leave a reference to it dangling.
        Answer next = script_.empty() ? Answer{Answer::object, true, {}, {}} : script_.front();
        if (!script_.empty()) script_.erase(script_.begin());
        switch (next.kind) {
        case Answer::object: {
            auto created = make<FakeComponentObject>(next.withSource);
            // The weak reference is taken before detach() empties the pointer. Null and error
            // answers leave last_ as it was.
            last_ = weak_ref<FakeComponentObject>{created};
            *result = created.detach();
            return S_OK;
        }
        case Answer::null: return S_OK;
        case Answer::error:
            // The message travels beside the code as the thread's error info, so it is set before
            // returning.
            SetRestrictedErrorInfo(make_error_info(next.code, hstring{next.message}).get());
            return next.code;
        }
        // Reached only with a kind outside the three cases, as each of them returns.
        return E_UNEXPECTED;
    }

    std::vector<Answer> script_;
    std::vector<CreateCall> calls_;
    weak_ref<FakeComponentObject> last_;
};

}  // namespace fakes
