// One picture of a clip as the media-source component gives it to the playback engine: BGRA at the
// stream's display size (its sample aspect and rotation applied), written as a binary PPM (RGB).
// bench/picture-fidelity compares these pictures with mpv's and with the colours the clip was made of.
//
//   picture_grab CLIP INDEX OUT.ppm    INDEX counts video samples from 0; the picture's size is printed
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"
#include "platform/headless/headless.h"
#include "platform/media/media_stream_source.h"
#include "platform/quillmark/quillmark_mss.h"

namespace {

using namespace platform::foundation;
using platform::media::IMediaStreamSample;
using platform::media::IMediaStreamSource;
using platform::media::SampleInfo;
using platform::media::SampleKind;

// Joins the code with the error information the failing call left behind, so call it straight
// after that call, before another one can replace the details.
std::string error_text(hresult code) { return hresult_error{code, GetRestrictedErrorInfo()}.message().to_utf8(); }

// Drops alpha and any row padding, and throws when the file cannot be written. The caller must
// have checked that the buffer holds stride * height bytes, as nothing is checked here.
void write_ppm(std::filesystem::path const& file, SampleInfo const& info, std::uint8_t const* bgra) {
    // The cast comes first so that the product is not computed in int; 1920x1080 takes 6,220,800
    // bytes.
    std::vector<char> rgb(static_cast<std::size_t>(info.width) * info.height * 3);
    char* out = rgb.data();
    for (int y = 0; y < info.height; ++y) {
        // Rows are stride bytes apart, which may be more than width * 4, while the output is
        // packed.
        std::uint8_t const* row = bgra + static_cast<std::size_t>(y) * info.stride;
        for (int x = 0; x < info.width; ++x, out += 3) {
            // BGRA keeps blue first and PPM wants red first, so bytes 2, 1, 0 are taken in that
            // order.
            out[0] = static_cast<char>(row[x * 4 + 2]);
            out[1] = static_cast<char>(row[x * 4 + 1]);
            out[2] = static_cast<char>(row[x * 4 + 0]);
        }
    }
    std::ofstream stream{file, std::ios::binary};
    stream << "P6\n" << info.width << " " << info.height << "\n255\n";
    stream.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
    // A stream that failed stays failed, so this one test also catches a file that could not be
    // opened.
    if (!stream) throw hresult_error{E_FAIL, hstring::from_utf8("cannot write " + file.string())};
}

// Reads pictures in order from the start, without seeking, so the time taken grows with the index.
// Expected failures print a message and return 1; those from check_hresult and write_ppm are
// thrown and reported by main.
int grab(std::string const& clip, long index, std::filesystem::path const& out) {
    auto statics = get_activation_factory<platform::quillmark::IQuillmarkMSSStatics>(platform::quillmark::class_name);
    com_ptr<platform::quillmark::IQuillmarkMSS> component;
    hresult code = statics->CreateFromAddress(hstring::from_utf8(clip), false, false, nullptr, component.put());
    if (failed(code)) {
        std::fprintf(stderr, "%s: %s\n", clip.c_str(), error_text(code).c_str());
        return 1;
    }
    // The call can succeed and still give no component, which is told apart from an error code.
    if (!component) {
        std::fprintf(stderr, "%s: nothing to play\n", clip.c_str());
        return 1;
    }
    com_ptr<platform::media::IMediaSource> media;
    check_hresult(component->GetSource(media.put()));
    auto source = media.try_as<IMediaStreamSource>();
    if (!source) {
        std::fprintf(stderr, "%s: the component's source gives no samples\n", clip.c_str());
        return 1;
    }
    // Zero everywhere: the stream's display size.
    check_hresult(source->SetOutputFormat(platform::media::OutputFormat{}));
    for (long read = 0;; ++read) {
        com_ptr<IMediaStreamSample> sample;
        code = source->ReadSample(SampleKind::Video, sample.put());
        if (failed(code)) {
            std::fprintf(stderr, "%s: %s\n", clip.c_str(), error_text(code).c_str());
            return 1;
        }
        // Success without a sample is the end of the stream, and read then equals the number of
        // pictures. With 300 pictures and index 300, samples 0 to 299 are skipped and the next
        // read ends here, reporting 300.
        if (!sample) {
            std::fprintf(stderr, "%s: %ld pictures, none of index %ld\n", clip.c_str(), read, index);
            return 1;
        }
        if (read < index) continue;
        SampleInfo info;
        check_hresult(sample->GetInfo(&info));
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        check_hresult(sample->GetData(&data, &size));
        // Keeps write_ppm from reading past the sample: 1920x1080 at a stride of 7680 needs
        // 8,294,400 bytes.
        if (size < static_cast<std::size_t>(info.stride) * info.height) {
            std::fprintf(stderr, "%s: a picture of %zu bytes for %dx%d\n", clip.c_str(), size, info.width, info.height);
            return 1;
        }
        write_ppm(out, info, data);
        std::printf("%d %d\n", info.width, info.height);
        source->Close();
        return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    long index = argc == 4 ? std::strtol(argv[2], &end, 10) : -1;
    // The count is tested first because end is still null unless there were exactly three
    // arguments. A number with anything after it, such as 12x, is refused.
    if (argc != 4 || *end != '\0' || index < 0) {
        std::fprintf(stderr, "usage: picture_grab CLIP INDEX OUT.ppm\n");
        return 2;
    }
    // The backend and the package folder have to be in place before grab activates the component.
    platform::install_backend(platform::headless::backend());
    package_folder::set(TAVOLINQUESTER_PACKAGE_DIR);
    package_modules::reload_manifest();
    try {
        return grab(argv[1], index, argv[3]);
    } catch (hresult_error const& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().to_utf8().c_str());
        return 1;
    }
}
