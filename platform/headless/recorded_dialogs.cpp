/*
 * Keeps the dialogs asked for in a queue whose front is the one on screen; closing it completes
 * its operation and brings the next to the front.
 */
#include "platform/headless/headless.h"

namespace platform::headless {

std::optional<hstring> recorded_dialogs::showing() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().dialog->Content();
}

void recorded_dialogs::close() {
    if (queue_.empty()) throw hresult_illegal_method_call{u"No dialog is showing."};
    entry closed = std::move(queue_.front());
    queue_.pop_front();
    // Completed only after the entry has left the queue, so whatever completion runs already sees
    // the next dialog as showing.
    closed.operation->complete(make<popups::UICommand>(hstring{u"Close"}));
}

void recorded_dialogs::reset() {
    queue_.clear();
    contents_.clear();
    titles_.clear();
}

void recorded_dialogs::show(com_ptr<popups::MessageDialog> const& dialog,
                            com_ptr<AsyncOperation<com_ptr<popups::UICommand>>> const& operation) {
    contents_.push_back(dialog->Content());
    titles_.push_back(dialog->Title());
    queue_.push_back({dialog, operation});
}

}  // namespace platform::headless
