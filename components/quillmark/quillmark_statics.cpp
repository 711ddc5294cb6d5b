#include "components/quillmark/quillmark_statics.h"

#include "components/quillmark/quillmark_object.h"
#include "components/quillmark/stream_source.h"

namespace quillmark {

namespace {

// The component's object for the media, or null when the media offers nothing to play.
com_ptr<IQuillmarkMSS> create(open_request const& request, bool audio_only) {
    com_ptr<stream_source> source = open_source(request, audio_only);
    if (!source) return nullptr;
    return make<quillmark_object>(com_ptr<platform::media::IMediaSource>{source});
}

}  // namespace

hresult quillmark_statics::ActivateInstance(IInspectable** instance) noexcept {
    if (instance) *instance = nullptr;
    try {
        throw hresult_not_implemented{u"Quillmark.QuillmarkMSS is created through its statics, not activated."};
    } catch (...) {
        return to_hresult();
    }
}

hresult quillmark_statics::CreateFromStreamWithOptions(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                                                       IPropertySet* options, IQuillmarkMSS** result) noexcept {
    if (!result) return E_POINTER;
    *result = nullptr;
    try {
        if (!stream) throw hresult_invalid_argument{u"There is no stream to play."};
        open_request request;
        request.stream = com_ptr<IRandomAccessStream>{stream};
        request.low_latency = lowLatency;
        request.options = options;
        *result = create(request, audioOnly).detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

hresult quillmark_statics::CreateFromStream(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                                            IQuillmarkMSS** result) noexcept {
    return CreateFromStreamWithOptions(stream, lowLatency, audioOnly, nullptr, result);
}

hresult quillmark_statics::CreateFromAddress(hstring const& address, bool lowLatency, bool audioOnly,
                                             IPropertySet* options, IQuillmarkMSS** result) noexcept {
    if (!result) return E_POINTER;
    *result = nullptr;
    try {
        if (address.empty()) throw hresult_invalid_argument{u"There is no address to play."};
        open_request request;
        request.address = address.to_utf8();
        request.low_latency = lowLatency;
        request.options = options;
        *result = create(request, audioOnly).detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace quillmark
