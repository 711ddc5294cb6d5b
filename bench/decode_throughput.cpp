// Decode throughput of the media-source component and the playback engine in fast mode, side by side
// with ffmpeg on the same clip at the same number of decoder threads, and peak memory while playing it.
// ffmpeg runs twice: decoding only (`-f null`), and converting the pictures to BGRA as the component
// does (`-pix_fmt bgra -f null`), which is the same work. The component's own CPU time is counted too
// (ffmpeg's runs are children and not in it): for HDR and deep-colour clips, what the tone mapping and
// dithering cost on top.
//
//   decode_throughput [CLIP] [THREADS] [off]   without a clip, a 10 s 1080p30 H.264 + AAC clip is made
//                                        with ffmpeg; THREADS (default 2, the component's own choice for
//                                        1080p30) goes to both as -threads and QUILLMARK_DECODER_THREADS;
//                                        `off` plays interlaced media without deinterlacing it
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/process.h"
#include "platform/headless/headless_media.h"
#include "platform/media/media_element.h"
#include "platform/quillmark/quillmark_mss.h"

namespace {

using namespace platform::foundation;
using Clock = std::chrono::steady_clock;

long peak_resident_kib() {
    std::ifstream status{"/proc/self/status"};
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// User and system CPU time of this process and its threads so far (not of the ffmpeg it ran).
double cpu_seconds() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::filesystem::path make_clip() {
    auto clip = std::filesystem::temp_directory_path() / "tavolinquester-bench-1080p30.mp4";
    if (std::filesystem::exists(clip)) return clip;
    std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i sine=frequency=440 "
        "-t 10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart '" + clip.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return clip;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path clip = argc > 1 ? std::filesystem::path{argv[1]} : make_clip();
    if (clip.empty() || !std::filesystem::exists(clip)) {
        std::fprintf(stderr, "no clip to play\n");
        return 1;
    }
    int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    if (threads < 1 || threads > 64) {
        std::fprintf(stderr, "threads: 1 to 64\n");
        return 1;
    }
    bool deinterlace = !(argc > 3 && std::string{argv[3]} == "off");
    ::setenv("QUILLMARK_DECODER_THREADS", std::to_string(threads).c_str(), 1);
    package_folder::set(TAVOLINQUESTER_PACKAGE_DIR);
    platform::headless::media().fast(true);

    auto run_ffmpeg = [&](char const* output) {
        auto ffmpegStart = Clock::now();
        std::string ffmpeg = "ffmpeg -nostdin -v error -threads " + std::to_string(threads) + " -i '" + clip.string() +
                             "' " + output + " -f null -";
        if (std::system(ffmpeg.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed\n");
        return seconds_since(ffmpegStart);
    };
    double ffmpegSeconds = run_ffmpeg("");
    double convertingSeconds = run_ffmpeg("-pix_fmt bgra");

    auto start = Clock::now();
    double cpuStart = cpu_seconds();
    auto statics = get_activation_factory<platform::quillmark::IQuillmarkMSSStatics>(platform::quillmark::class_name);
    com_ptr<platform::quillmark::IQuillmarkMSS> component;
    auto options = make<PropertySet>();
    check_hresult(statics->CreateFromAddress(hstring::from_utf8(clip.string()), false, false, options.get(), component.put()));
    com_ptr<platform::media::IMediaSource> source;
    check_hresult(component->GetSource(source.put()));
    auto element = make<platform::media::MediaElement>();
    bool done = false;
    element->MediaEnded(make_delegate<platform::media::RoutedEventHandler>([&](IInspectable*, auto*) { done = true; }));
    element->MediaFailed(make_delegate<platform::media::ExceptionRoutedEventHandler>(
        [&](IInspectable*, platform::media::ExceptionRoutedEventArgs* e) {
            std::fprintf(stderr, "playback failed: %s\n", e->ErrorMessage().to_utf8().c_str());
            done = true;
        }));
    element->output(platform::headless::media().output());
    element->IsDeinterlacing(deinterlace);
    element->SetMediaStreamSource(source.get());
    ui_dispatcher::main().run_until([&] { return done; });
    double ourSeconds = seconds_since(start);
    double ourCpu = cpu_seconds() - cpuStart;
    double mediaSeconds = static_cast<double>(element->NaturalDuration()) / 1e6;
    auto output = platform::headless::media().read();

    std::printf("clip: %s, %d decoder threads\n", clip.string().c_str(), threads);
    std::printf("%-40s %10s %14s\n", "", "seconds", "pictures");
    std::printf("%-40s %10.3f %14s\n", "ffmpeg -f null (decoding only)", ffmpegSeconds, "-");
    std::printf("%-40s %10.3f %14s\n", "ffmpeg -pix_fmt bgra -f null", convertingSeconds, "-");
    std::printf("%-40s %10.3f %14llu\n", "component + engine (fast mode)", ourSeconds,
                static_cast<unsigned long long>(output.pictures));
    std::printf("component + engine CPU: %.3f s, %.3f s a second of media (deinterlacing %s)\n", ourCpu,
                mediaSeconds > 0 ? ourCpu / mediaSeconds : 0.0, deinterlace ? "on" : "off");
    double pictures = static_cast<double>(output.pictures);
    std::printf("component: %.1f pictures a second, %.2f ms of CPU a picture\n", pictures / ourSeconds,
                pictures > 0 ? ourCpu * 1000 / pictures : 0.0);
    std::printf("throughput against ffmpeg decoding only: %.2f\n", ffmpegSeconds / ourSeconds);
    std::printf("throughput against ffmpeg doing the same (BGRA): %.2f (goal: at least 0.95)\n",
                convertingSeconds / ourSeconds);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(peak_resident_kib()) / 1024.0);
    return 0;
}
