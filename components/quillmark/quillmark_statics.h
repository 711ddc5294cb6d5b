/*
 * Declares the factory that creates the component's object from a stream or a typed address.
 * ActivateInstance always fails, so the Create methods are the way in; CreateFromStream forwards
 * to CreateFromStreamWithOptions with null options. Failures come back as hresults, since none of
 * these methods may throw.
 */
#pragma once

#include "platform/quillmark/quillmark_mss.h"

namespace quillmark {

using namespace platform::foundation;
using platform::quillmark::IQuillmarkMSS;
using platform::storage::IRandomAccessStream;

// The class's activation factory, which carries its statics: the class has no instances of its own
// to activate.
class quillmark_statics : public runtime_class<quillmark_statics, object_base, IActivationFactory,
                                               platform::quillmark::IQuillmarkMSSStatics> {
public:
    static constexpr std::u16string_view class_name = platform::quillmark::class_name;

    hresult ActivateInstance(IInspectable** instance) noexcept override;
    // Success with a null result means the media has nothing to play, so callers must check both.
    hresult CreateFromStreamWithOptions(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                                        IPropertySet* options, IQuillmarkMSS** result) noexcept override;
    hresult CreateFromStream(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                             IQuillmarkMSS** result) noexcept override;
    hresult CreateFromAddress(hstring const& address, bool lowLatency, bool audioOnly, IPropertySet* options,
                              IQuillmarkMSS** result) noexcept override;

protected:
    quillmark_statics() = default;
};

}  // namespace quillmark
