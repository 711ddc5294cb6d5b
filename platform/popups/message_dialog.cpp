/*
 * Starts a dialog by pairing it with a new operation and giving both to the installed backend.
 */
#include "platform/popups/message_dialog.h"

#include "platform/backend.h"

namespace platform::popups {

com_ptr<AsyncOperation<com_ptr<UICommand>>> MessageDialog::ShowAsync() {
    auto operation = make<AsyncOperation<com_ptr<UICommand>>>();
    installed_backend().dialogs.show(com_ptr<MessageDialog>{this}, operation);
    return operation;
}

}  // namespace platform::popups
