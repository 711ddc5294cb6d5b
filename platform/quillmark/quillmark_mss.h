#pragma once

#include "platform/foundation/foundation.h"
#include "platform/media/media_source.h"
#include "platform/storage/random_access_stream.h"

// The media-source component "Quillmark.QuillmarkMSS", as its users see it: it turns a stream or a
// stream address into a media source for the media element. It lives in a module of its own; these
// are its interfaces only. Its operations answer with codes and run on the calling thread.
namespace platform::quillmark {

using namespace platform::foundation;
using media::IMediaSource;
using storage::IRandomAccessStream;

inline constexpr std::u16string_view class_name = u"Quillmark.QuillmarkMSS";

// The object the creation operations give: the default interface of the class.
struct IQuillmarkMSS : virtual IInspectable {
    static constexpr guid iid = parse_guid("E5DBACF4-7D9A-47A3-AC8E-F1EC850C8B8F");
    // The media source for the media element; null when the media offers nothing to play.
    virtual hresult GetSource(IMediaSource** source) noexcept = 0;

protected:
    ~IQuillmarkMSS() = default;
};

// The class's statics, on its activation factory. `lowLatency` asks for minimal probing and
// buffering (live streams); `audioOnly` leaves video undecoded. A null *result means the media opened
// but holds nothing that can be played.
struct IQuillmarkMSSStatics : virtual IInspectable {
    static constexpr guid iid = parse_guid("65117B65-1D05-3B3C-A024-0226502E80B4");
    virtual hresult CreateFromStreamWithOptions(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                                                IPropertySet* options, IQuillmarkMSS** result) noexcept = 0;
    virtual hresult CreateFromStream(IRandomAccessStream* stream, bool lowLatency, bool audioOnly,
                                     IQuillmarkMSS** result) noexcept = 0;
    virtual hresult CreateFromAddress(hstring const& address, bool lowLatency, bool audioOnly, IPropertySet* options,
                                      IQuillmarkMSS** result) noexcept = 0;

protected:
    ~IQuillmarkMSSStatics() = default;
};

}  // namespace platform::quillmark
