#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "platform/foundation/dispatcher.h"
#include "platform/foundation/error.h"

namespace platform::foundation {

enum class AsyncStatus : std::int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

// An asynchronous operation producing a TResult. The producer finishes it from any thread; the
// continuation runs on the UI thread, never inside the call that attached it or finished it.
template <typename TResult>
class AsyncOperation : public runtime_class<AsyncOperation<TResult>> {
public:
    static constexpr std::u16string_view class_name = u"Windows.Foundation.AsyncOperation";

    using completed_handler = std::function<void(com_ptr<AsyncOperation> const& operation, AsyncStatus status)>;

    // Attaches the one continuation. Attaching a second is an illegal method call.
    void Completed(completed_handler handler) {
        std::unique_lock lock{mutex_};
        if (handler_ || handler_ran_) throw hresult_illegal_method_call{u"The operation already has a continuation."};
        handler_ = std::move(handler);
        if (status_ != AsyncStatus::Started) post_continuation(lock);
    }

    AsyncStatus Status() const {
        std::lock_guard lock{mutex_};
        return status_;
    }

    // The result; raises the operation's error when it failed, and an illegal method call while it
    // is still running.
    TResult GetResults() const {
        std::lock_guard lock{mutex_};
        switch (status_) {
        case AsyncStatus::Completed: return *result_;
        case AsyncStatus::Error: throw *error_;
        case AsyncStatus::Canceled: throw hresult_error{E_CANCELED};
        case AsyncStatus::Started: break;
        }
        throw hresult_illegal_method_call{u"The operation has not finished yet."};
    }

    // The producing side.
    void complete(TResult result) {
        std::unique_lock lock{mutex_};
        if (status_ != AsyncStatus::Started) return;
        result_ = std::move(result);
        status_ = AsyncStatus::Completed;
        if (handler_) post_continuation(lock);
    }
    void fail(hresult_error error) {
        std::unique_lock lock{mutex_};
        if (status_ != AsyncStatus::Started) return;
        error_ = std::move(error);
        status_ = AsyncStatus::Error;
        if (handler_) post_continuation(lock);
    }
    void cancel() {
        std::unique_lock lock{mutex_};
        if (status_ != AsyncStatus::Started) return;
        status_ = AsyncStatus::Canceled;
        if (handler_) post_continuation(lock);
    }

protected:
    AsyncOperation() = default;

private:
    void post_continuation(std::unique_lock<std::mutex>& lock) {
        completed_handler handler = std::move(handler_);
        handler_ = nullptr;
        handler_ran_ = true;
        AsyncStatus status = status_;
        lock.unlock();
        com_ptr<AsyncOperation> self{this};
        ui_dispatcher::main().post([self, handler = std::move(handler), status] { handler(self, status); });
    }

    mutable std::mutex mutex_;
    AsyncStatus status_ = AsyncStatus::Started;
    std::optional<TResult> result_;
    std::optional<hresult_error> error_;
    completed_handler handler_;
    bool handler_ran_ = false;
};

}  // namespace platform::foundation
