#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/popups/message_dialog.h"
#include "platform/storage/file_open_picker.h"
#include "platform/xaml/application_host.h"

// Running with no display: the UI loop ends when no work is left, the file picker answers from a
// script, and dialogs are recorded. Tests use these to drive the application as a user would.
namespace platform::headless {

using namespace platform::foundation;

// The file picker: each pick takes the next scripted answer, or waits until one is given.
class scripted_picker final : public storage::picker_backend {
public:
    void answer_with_file(std::filesystem::path path);
    void answer_with_dismissal();
    void answer_with_error(hresult_error error);

    struct request {
        storage::PickerViewMode view_mode;
        storage::PickerLocationId start_location;
        std::vector<hstring> file_types;
    };
    std::vector<request> const& requests() const noexcept { return requests_; }
    std::size_t waiting() const noexcept { return waiting_.size(); }
    void reset();

    void pick_single_file(storage::FileOpenPicker const& picker,
                          com_ptr<AsyncOperation<com_ptr<storage::StorageFile>>> const& operation) override;

private:
    struct answer {
        std::optional<std::filesystem::path> file;  // none: dismissed, unless there is an error
        std::optional<hresult_error> error;
    };
    void feed();

    std::deque<answer> answers_;
    std::deque<com_ptr<AsyncOperation<com_ptr<storage::StorageFile>>>> waiting_;
    std::vector<request> requests_;
};

// Dialogs, in the order they were asked for. One shows at a time; the others wait their turn.
class recorded_dialogs final : public popups::dialog_backend {
public:
    // The content of every dialog asked for so far, shown or waiting.
    std::vector<hstring> const& contents() const noexcept { return contents_; }
    std::vector<hstring> const& titles() const noexcept { return titles_; }
    // The content of the dialog on screen now.
    std::optional<hstring> showing() const;
    std::size_t waiting() const noexcept { return queue_.empty() ? 0 : queue_.size() - 1; }
    // The user closes the dialog on screen; the next waiting one shows.
    void close();
    void reset();

    void show(com_ptr<popups::MessageDialog> const& dialog,
              com_ptr<AsyncOperation<com_ptr<popups::UICommand>>> const& operation) override;

private:
    struct entry {
        com_ptr<popups::MessageDialog> dialog;
        com_ptr<AsyncOperation<com_ptr<popups::UICommand>>> operation;
    };
    std::deque<entry> queue_;
    std::vector<hstring> contents_;
    std::vector<hstring> titles_;
};

scripted_picker& picker();
recorded_dialogs& dialogs();

// The headless side as the platform's backend: its UI loop, picker() and dialogs(). The tests' main
// installs it, and so does each fuzz target that loads markup or runs the application.
platform::backend const& backend();

// The application running headless under a test: constructed through its initialisation callback,
// launched as often as the test asks, and ended when the session goes.
class application_session {
public:
    explicit application_session(com_ptr<xaml::ApplicationInitializationCallback> const& callback);
    application_session(application_session const&) = delete;
    application_session& operator=(application_session const&) = delete;
    ~application_session();

    void launch(hstring const& arguments = {});
    // Runs the UI work that is queued, and the work it queues.
    std::size_t drain();
};

}  // namespace platform::headless
