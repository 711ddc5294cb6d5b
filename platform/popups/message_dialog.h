#pragma once

#include "platform/foundation/foundation.h"

namespace platform::popups {

using namespace platform::foundation;

// A command of a dialog; the one the user chose is the dialog's result.
class UICommand : public runtime_class<UICommand> {
public:
    static constexpr guid iid = parse_guid("90AAA342-3CD9-4704-8862-58E4A32C82C8");
    static constexpr std::u16string_view class_name = u"Windows.UI.Popups.UICommand";

    hstring const& Label() const noexcept { return label_; }

protected:
    explicit UICommand(hstring label) : label_{std::move(label)} {}

private:
    hstring label_;
};

class MessageDialog;

// What shows dialogs: the desktop's modal dialog, or a recorder in tests. One dialog shows at a time;
// a dialog shown while another is open waits until that one is closed. The backend finishes the
// operation with the command the user chose when the dialog closes.
class dialog_backend {
public:
    virtual ~dialog_backend() = default;
    virtual void show(com_ptr<MessageDialog> const& dialog,
                      com_ptr<AsyncOperation<com_ptr<UICommand>>> const& operation) = 0;
};

class MessageDialog : public runtime_class<MessageDialog> {
public:
    static constexpr guid iid = parse_guid("8EA3461D-3572-4094-9D2D-2F735F684A41");
    static constexpr std::u16string_view class_name = u"Windows.UI.Popups.MessageDialog";

    hstring const& Content() const noexcept { return content_; }
    hstring const& Title() const noexcept { return title_; }
    void Title(hstring value) { title_ = std::move(value); }

    // Shows the dialog and returns at once; the operation finishes when the user closes it.
    com_ptr<AsyncOperation<com_ptr<UICommand>>> ShowAsync();

protected:
    explicit MessageDialog(hstring content) : content_{std::move(content)} {}

private:
    hstring content_;
    hstring title_;
};

}  // namespace platform::popups
