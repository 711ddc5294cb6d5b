/*
 * Pairs scripted answers with picks in order of arrival: each side has its own queue and feed()
 * matches their fronts, so an answer may come before or after its pick.
 */
#include "platform/headless/headless.h"

namespace platform::headless {

void scripted_picker::answer_with_file(std::filesystem::path path) {
    answers_.push_back({std::move(path), std::nullopt});
    feed();
}

void scripted_picker::answer_with_dismissal() {
    answers_.push_back({std::nullopt, std::nullopt});
    feed();
}

void scripted_picker::answer_with_error(hresult_error error) {
    answers_.push_back({std::nullopt, std::move(error)});
    feed();
}

void scripted_picker::reset() {
    answers_.clear();
    waiting_.clear();
    requests_.clear();
}

void scripted_picker::pick_single_file(storage::FileOpenPicker const& picker,
                                       com_ptr<AsyncOperation<com_ptr<storage::StorageFile>>> const& operation) {
    requests_.push_back({picker.ViewMode(), picker.SuggestedStartLocation(), picker.FileTypeFilter()->items()});
    waiting_.push_back(operation);
    feed();
}

// Leaves at least one queue empty. With two answers and one pick, the first answer settles the
// pick and the second stays for the next.
void scripted_picker::feed() {
    while (!answers_.empty() && !waiting_.empty()) {
        // Both entries leave their queues before the operation settles, so anything completion
        // adds is matched with what remains.
        answer next = std::move(answers_.front());
        answers_.pop_front();
        auto operation = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.error) {
            operation->fail(*next.error);
        } else if (next.file) {
            operation->complete(storage::FileOpenPicker::file_for(*next.file));
        } else {
            operation->complete(nullptr);
        }
    }
}

}  // namespace platform::headless
