// Watches an Xvfb screen through its -fbdir framebuffer file until a clip's first picture is on it:
// enough pixels turned colourful (strongly saturated) that were not before. The side-by-side player
// benchmark (bench/compare-players) starts it just before a request and reads the moment it saw the
// picture, on the same monotonic clock the benchmark uses.
//
//   screen_watch FRAMEBUFFER [--pixels N] [--timeout SECONDS] [--save FILE.ppm] [--leaving-red yes]
//                [--still-for SECONDS]
//
// Prints "ready" once it holds the screen as it was, then "seen SECONDS PIXELS" (CLOCK_MONOTONIC) when
// at least N pixels (default 40000) turned colourful, or "timeout" when the time ran out. With
// --leaving-red it waits instead for N colourful pixels that are not red, whatever was there before:
// the picture after a seek out of a clip's red part. With --still-for it waits instead until nothing on
// the screen changed for that long and prints "still SECONDS", the moment of the last change: when a
// paused picture stopped.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every this many pixels across and down is looked at.
constexpr int step = 2;
// max(r,g,b) - min(r,g,b) above this is a colourful pixel: the clip's colours, not the grey and
// white of window decorations, text and backgrounds.
constexpr int colourful = 72;

std::uint32_t be32(std::uint8_t const* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The XWD image Xvfb keeps its screen in: a header of big-endian words, a colour map, then pixels.
struct screen {
    std::uint8_t const* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool little = true;

    bool open(std::uint8_t const* file, std::size_t size) {
        if (size < 100) return false;
        std::uint32_t header = be32(file), depth = be32(file + 12), bitsPerPixel = be32(file + 44);
        width = static_cast<int>(be32(file + 16));
        height = static_cast<int>(be32(file + 20));
        little = be32(file + 28) == 0;  // byte_order: LSBFirst
        stride = static_cast<int>(be32(file + 48));
        std::uint32_t colours = be32(file + 76);
        std::size_t offset = header + colours * 12u;
        if (depth < 24 || bitsPerPixel != 32 || offset + static_cast<std::size_t>(stride) * height > size) return false;
        pixels = file + offset;
        return true;
    }
    bool colourful_at(int x, int y, bool not_red = false) const {
        std::uint8_t const* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
        int b = little ? p[0] : p[3], g = little ? p[1] : p[2], r = little ? p[2] : p[1];
        if (not_red && r >= std::max(g, b)) return false;
        return std::max({r, g, b}) - std::min({r, g, b}) > colourful;
    }
    void save(char const* file) const {
        FILE* out = std::fopen(file, "wb");
        if (!out) return;
        std::fprintf(out, "P6\n%d %d\n255\n", width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t const* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
                std::uint8_t rgb[3] = {little ? p[2] : p[1], little ? p[1] : p[2], little ? p[0] : p[3]};
                std::fwrite(rgb, 1, 3, out);
            }
        std::fclose(out);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FRAMEBUFFER [--pixels N] [--timeout SECONDS] [--save FILE.ppm]\n", argv[0]);
        return 2;
    }
    long wanted = 40000;
    double timeout = 30;
    char const* save = nullptr;
    bool leavingRed = false;
    double stillFor = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--pixels") wanted = std::atol(argv[i + 1]);
        else if (option == "--timeout") timeout = std::atof(argv[i + 1]);
        else if (option == "--save") save = argv[i + 1];
        else if (option == "--leaving-red")
            leavingRed = std::string{argv[i + 1]} == "yes";
        else if (option == "--still-for")
            stillFor = std::atof(argv[i + 1]);
    }
    int fd = ::open(argv[1], O_RDONLY);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    screen shown;
    if (mapped == MAP_FAILED || !shown.open(static_cast<std::uint8_t const*>(mapped), size)) {
        std::fprintf(stderr, "%s: not a 24-bit XWD framebuffer\n", argv[1]);
        return 1;
    }

    // What was colourful before the request (a switch, a selection) does not count.
    int columns = shown.width / step, rows = shown.height / step;
    std::vector<std::uint8_t> before(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            before[static_cast<std::size_t>(row) * columns + column] =
                !leavingRed && shown.colourful_at(column * step, row * step);
    std::printf("ready\n");
    std::fflush(stdout);

    if (stillFor > 0) {
        // A sparse sum of the screen, every 8th pixel across and down: cheap to take every 2 ms, and
        // a moving picture changes it.
        auto sum = [&shown] {
            std::uint64_t total = 0;
            for (int y = 0; y < shown.height; y += 8)
                for (int x = 0; x < shown.width; x += 8) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, shown.pixels + static_cast<std::size_t>(y) * shown.stride + x * 4, 4);
                    total = total * 31 + pixel;
                }
            return total;
        };
        std::uint64_t last = sum();
        double changed = monotonic_seconds(), deadline = changed + timeout;
        while (monotonic_seconds() < deadline) {
            double now = monotonic_seconds();
            if (std::uint64_t current = sum(); current != last) {
                last = current;
                changed = now;
            } else if (now - changed >= stillFor) {
                std::printf("still %.6f\n", changed);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{2});
        }
        std::printf("timeout\n");
        return 1;
    }

    long wantedSamples = std::max(1L, wanted / (step * step));
    double deadline = monotonic_seconds() + timeout;
    while (monotonic_seconds() < deadline) {
        double now = monotonic_seconds();
        long count = 0;
        for (int row = 0; row < rows && count < wantedSamples; ++row)
            for (int column = 0; column < columns; ++column)
                if (!before[static_cast<std::size_t>(row) * columns + column] &&
                    shown.colourful_at(column * step, row * step, leavingRed))
                    ++count;
        if (count >= wantedSamples) {
            std::printf("seen %.6f %ld\n", now, count * step * step);
            std::fflush(stdout);
            if (save) shown.save(save);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
    std::printf("timeout\n");
    return 1;
}
