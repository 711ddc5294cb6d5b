#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "components/quillmark/convert/picture_pool.h"
#include "platform/media/media_stream_source.h"

namespace quillmark {

using namespace platform::foundation;
using namespace platform::media;

// A decoded picture or stretch of sound, holding its own bytes. Made on a decoding thread; once
// handed out it is read from any thread, and its last release, on whichever thread that is,
// gives its buffer back to its pool.
class media_sample
    : public runtime_class<media_sample, object_base, IMediaStreamSample, IMediaStreamSampleAtOwnSize> {
public:
    static constexpr std::u16string_view class_name = u"Quillmark.MediaStreamSample";

    hresult GetInfo(SampleInfo* info) noexcept override;
    hresult GetData(std::uint8_t const** data, std::size_t* size) noexcept override;
    // E_NOTIMPL for a sample that is no picture.
    hresult GetAtOwnSize(IMediaStreamSample** picture) noexcept override;

    SampleInfo const& info() const noexcept { return info_; }
    // For its maker, before it is handed out; null for one made with a filler.
    std::uint8_t* bytes() noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return size_; }
    // What the converter filled: the final description and the bytes used of the buffer. Only before
    // the sample is handed out.
    void filled(SampleInfo const& info, std::size_t size) noexcept;

    // How the picture is made again at the video's own size, for its maker before it is handed out;
    // called on whichever thread asks, so it keeps nothing it shares with the decoding threads.
    using remaker = std::function<com_ptr<media_sample>()>;
    void at_own_size(remaker make_again) { at_own_size_ = std::move(make_again); }

    ~media_sample() override;

    // Writes a sample's bytes into its buffer.
    using filler = std::function<void(std::uint8_t* buffer)>;

protected:
    // Buffer for `size` bytes, left for the converter to fill: from `pool` when given, and given back
    // to it when the sample goes.
    media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_pool> pool = nullptr);
    // Buffer for `size` bytes from `pool`, taken and filled by `fill` only once its bytes are asked for:
    // until then the sample holds what `fill` holds, which may be smaller than the bytes it makes.
    media_sample(SampleInfo const& info, std::size_t size, std::shared_ptr<picture_pool> pool, filler fill);

private:
    // Makes the bytes of a sample made to be filled, once; nothing for any other. GetData calls it,
    // so a picture waiting in a queue keeps its smaller form until it is about to be shown, and one
    // dropped unseen is never made at all. The filler runs on the thread that asks first (in the
    // player, the UI thread in its frame callback), while a decoding thread may be making the next
    // picture: what it shares with the converter it locks.
    void finish();

    SampleInfo info_;
    std::shared_ptr<picture_pool> pool_;
    std::unique_ptr<std::uint8_t[]> bytes_;  // null until finished when made with a filler
    std::size_t capacity_;
    std::size_t size_;
    filler fill_;
    remaker at_own_size_;  // empty for sound, subtitles and pictures that cannot be made again
    std::mutex finishing_;  // the bytes are made once, whichever thread asks for them first
};

}  // namespace quillmark
