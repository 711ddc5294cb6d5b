#pragma once

#include "platform/quillmark/quillmark_mss.h"

namespace quillmark {

using namespace platform::foundation;

// What the creation operations give: the component's object, holding the media source it made.
class quillmark_object : public runtime_class<quillmark_object, object_base, platform::quillmark::IQuillmarkMSS> {
public:
    static constexpr std::u16string_view class_name = platform::quillmark::class_name;

    hresult GetSource(platform::media::IMediaSource** source) noexcept override;

protected:
    explicit quillmark_object(com_ptr<platform::media::IMediaSource> source) : source_{std::move(source)} {}

private:
    com_ptr<platform::media::IMediaSource> const source_;
};

}  // namespace quillmark
