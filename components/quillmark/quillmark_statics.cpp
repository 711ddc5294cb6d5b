#include "components/quillmark/quillmark_statics.h"

#include <chrono>

#include "components/quillmark/open/open_options.h"
#include "components/quillmark/open/typed_address.h"
#include "components/quillmark/quillmark_object.h"
#include "components/quillmark/stream_source.h"

namespace quillmark {

namespace {

using namespace std::chrono_literals;

// How long a create waits for its open before it hands the source over still opening. Whatever fails
// at once (a missing file, an unknown scheme, a refused connection) fails the create itself; a
// server that is slow to answer finishes opening while the window shows that it opens. Local media
// opens on the spot, so that what it holds is known when the create answers.
constexpr auto network_patience = 250ms;
constexpr auto local_patience = std::chrono::duration_cast<std::chrono::milliseconds>(interrupt_state::default_timeout);

// The component's object for the media, or null when the media offers nothing to play.
com_ptr<IQuillmarkMSS> create(open_request request, bool audio_only) {
    auto patience = request.network ? network_patience : local_patience;
    auto source = make<stream_source>(std::move(request), audio_only);
    if (source->wait_for_open(patience) == stream_source::outcome::empty) return nullptr;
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
        request.options = std::make_shared<open_options>(options);
        *result = create(std::move(request), audioOnly).detach();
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
        typed_address read = read_typed_address(address.to_utf8());
        if (read.address.empty()) throw hresult_invalid_argument{u"There is no address to play."};
        open_request request;
        request.address = read.address;
        request.subject = read.subject;
        request.network = read.network;
        request.guessed_from = read.guessed_from;
        request.low_latency = lowLatency;
        request.options = std::make_shared<open_options>(options);
        *result = create(std::move(request), audioOnly).detach();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace quillmark
