#include "platform/popups/message_dialog.h"

namespace platform::popups {

com_ptr<AsyncOperation<com_ptr<UICommand>>> MessageDialog::ShowAsync() {
    auto operation = make<AsyncOperation<com_ptr<UICommand>>>();
    dialog_backend::get().show(com_ptr<MessageDialog>{this}, operation);
    return operation;
}

}  // namespace platform::popups
