/*
 * Checks the picker's type filter, then leaves the choosing to the installed backend.
 */
#include "platform/storage/file_open_picker.h"

#include "platform/backend.h"

namespace platform::storage {

com_ptr<AsyncOperation<com_ptr<StorageFile>>> FileOpenPicker::PickSingleFileAsync() {
    // Thrown from the call itself, before an operation exists; "*" counts as a type and passes.
    if (fileTypeFilter_->Size() == 0)
        throw hresult_error{E_ILLEGAL_METHOD_CALL, u"The file type filter must name at least one type."};
    auto operation = make<AsyncOperation<com_ptr<StorageFile>>>();
    installed_backend().picker.pick_single_file(*this, operation);
    return operation;
}

com_ptr<StorageFile> FileOpenPicker::file_for(std::filesystem::path const& path) { return make<StorageFile>(path); }

}  // namespace platform::storage
