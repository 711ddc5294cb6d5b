/*
 * Copies the held pointer and detaches the copy, giving the caller its own reference.
 */
#include "components/quillmark/quillmark_object.h"

namespace quillmark {

hresult quillmark_object::GetSource(platform::media::IMediaSource** source) noexcept {
    if (!source) return E_POINTER;
    *source = com_ptr<platform::media::IMediaSource>{source_}.detach();
    return S_OK;
}

}  // namespace quillmark
