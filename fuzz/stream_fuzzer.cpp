// The component's stream path, from the open to the last sample. The input's first three bytes choose
// how the stream announces its size, the open's flags and where playback seeks; the rest is the media.
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "fuzz/memory_stream.h"
#include "platform/foundation/process.h"
#include "platform/media/media_stream_source.h"
#include "platform/quillmark/quillmark_mss.h"

namespace {

using namespace platform::foundation;
using namespace platform::media;
using namespace platform::quillmark;

com_ptr<IQuillmarkMSSStatics> statics;

// Enough to reach past a seek into the decoders' steady work, few enough to keep each input quick.
constexpr int most_samples = 300;

// The operations answer errors as codes; their messages are dropped here, as a player shows them.
bool answered(hresult code) {
    if (failed(code)) (void)GetRestrictedErrorInfo();
    return succeeded(code);
}

struct plan {
    std::uint64_t announced_size;
    bool low_latency;
    bool audio_only;
    int seek_after;        // samples read before the seek; -1 for none
    double seek_fraction;  // where to, as a part of the length
};

plan plan_of(std::uint8_t const* head, std::uint64_t media_size) {
    std::uint8_t flags = head[0];
    plan chosen{};
    switch (flags & 3) {
        case 0: chosen.announced_size = media_size; break;
        case 1: chosen.announced_size = media_size / 2; break;         // a stream that says it holds less
        case 2: chosen.announced_size = media_size * 4 + 4096; break;  // one that promises more than it has
        default: chosen.announced_size = 0; break;
    }
    chosen.low_latency = flags & 4;
    chosen.audio_only = flags & 8;
    chosen.seek_after = (flags & 16) ? (flags >> 5) * 8 : -1;
    chosen.seek_fraction = (head[1] | head[2] << 8) / 65535.0;
    return chosen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    package_folder::set(FUZZ_PACKAGE_DIR);
    // The component's module loads before fuzzing starts, so that its coverage guides the fuzzer.
    statics = get_activation_factory<IQuillmarkMSSStatics>(class_name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 3) return 0;
    std::vector<std::uint8_t> media(data + 3, data + size);
    plan chosen = plan_of(data, media.size());

    auto stream = make<fuzzing::memory_stream>(std::move(media), chosen.announced_size);
    com_ptr<IQuillmarkMSS> object;
    if (!answered(statics->CreateFromStream(stream.get(), chosen.low_latency, chosen.audio_only, object.put())) ||
        !object)
        return 0;
    com_ptr<IMediaSource> plain;
    if (!answered(object->GetSource(plain.put()))) return 0;
    auto source = plain.try_as<IMediaStreamSource>();
    if (!source) __builtin_trap();  // the component's sources are stream sources

    MediaDescription description;
    hresult described;
    while ((described = source->GetDescription(&description)) == E_PENDING)
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    if (!answered(described)) return 0;
    answered(source->SetOutputFormat(OutputFormat{64, 48, 0, 0}));
    // A cover the source offers is there whole, of a size it decoded to.
    if (auto covers = source.try_as<IMediaSourceCover>()) {
        CoverInfo cover;
        std::uint8_t const* bytes = nullptr;
        std::size_t length = 0;
        hresult got = covers->GetCover(&cover, &bytes, &length);
        if (answered(got) && got == S_OK) {
            if (!bytes || length == 0 || cover.width <= 0 || cover.height <= 0) __builtin_trap();
            volatile std::uint8_t last = bytes[length - 1];
            (void)last;
        }
    }

    bool ended[2] = {!description.hasAudio, !description.hasVideo};
    for (int read = 0; read < most_samples && !(ended[0] && ended[1]); ++read) {
        if (read == chosen.seek_after && description.canSeek) {
            auto target = static_cast<std::int64_t>(chosen.seek_fraction * description.durationMicroseconds);
            answered(source->Seek(target));
            ended[0] = !description.hasAudio, ended[1] = !description.hasVideo;
        }
        auto kind = !ended[read % 2] ? static_cast<SampleKind>(read % 2) : static_cast<SampleKind>(1 - read % 2);
        com_ptr<IMediaStreamSample> sample;
        if (!answered(source->ReadSample(kind, sample.put())) || !sample) {
            ended[static_cast<int>(kind)] = true;
            continue;
        }
        SampleInfo info;
        std::uint8_t const* bytes = nullptr;
        std::size_t length = 0;
        if (answered(sample->GetInfo(&info)) && answered(sample->GetData(&bytes, &length)) && length > 0) {
            // Every byte the sample says it has is there to read.
            volatile std::uint8_t last = bytes[length - 1];
            (void)last;
        }
    }
    if (auto notices = source.try_as<IMediaSourceNotices>()) {
        hstring notice;
        answered(notices->TakeNotice(&notice));
    }
    answered(source->Close());
    return 0;
}
