#pragma once

#include <memory>

#include "components/quillmark/decoding_pipeline.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

// The media source the component hands out: a description of the media and its decoded samples. It
// owns the demuxer and the decoders through its pipeline; its last release stops the decoding.
class stream_source : public runtime_class<stream_source, object_base, IMediaStreamSource, listed<IMediaSource>> {
public:
    static constexpr std::u16string_view class_name = u"Quillmark.QuillmarkMediaStreamSource";

    hresult GetDescription(MediaDescription* description) noexcept override;
    hresult SetOutputFormat(OutputFormat const& format) noexcept override;
    hresult ReadSample(SampleKind kind, IMediaStreamSample** sample) noexcept override;
    hresult Seek(std::int64_t positionMicroseconds) noexcept override;
    hresult Close() noexcept override;

protected:
    stream_source(MediaDescription description, std::unique_ptr<decoding_pipeline> pipeline);
    ~stream_source() override;

private:
    MediaDescription const description_;
    std::unique_ptr<decoding_pipeline> pipeline_;
};

// Opens the media and its decoders: null when it holds nothing the player can decode (with
// `audio_only`, no sound). The open error otherwise.
com_ptr<stream_source> open_source(open_request const& request, bool audio_only);

}  // namespace quillmark
