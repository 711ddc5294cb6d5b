// Sound and picture together: a clip of white flashes with a beep at the same instants, played in
// the window with SDL's disk audio driver; for each pair, the time the flash reaches the screen
// against the time its beep leaves the player.
//
// What is measured, and how:
// - The picture: Xvfb keeps its screen in a file (-fbdir) that the server draws into. A thread of
//   the test maps the file and reads a grid of pixels every millisecond; a flash is on screen at the
//   first look where the middle of the media area turns white. Xvfb has no scan-out after that.
// - The sound: SDL's disk driver writes each period the player's callback filled to its file at
//   once, then waits a period (SDL_DISKAUDIODELAY's default: the period's length in whole
//   milliseconds) before it asks for the next: it is a device that plays each period in the time
//   after it was handed over. The same thread watches the file grow every millisecond, which times
//   the writes; a beep that starts k frames into its period is heard k / rate after that period's
//   write. That period is the latency this device adds, and it is counted so.
// - Each look is timed before and after it: what a look saw and the look before did not happened
//   between the start of the look before and the end of this one. Looks are a millisecond apart
//   unless the test's thread was not scheduled; then that window is wider, and a pair is judged by
//   every offset its two windows allow: it passes when all are within the bound, fails when none is,
//   and is left undecided (not counted as measured) otherwise.
// An offset is the picture's time less the sound's: positive when the picture is late.
#include "player_window.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using clock_type = std::chrono::steady_clock;

// The clip: black at 25 fps with a white full-frame flash of three frames and a 1 kHz beep of 0.1 s
// at each whole second from 1 s to 6 s, the sound at 48 kHz in stereo. The player opens SDL's device
// at the clip's rate and channels with 32-bit float samples, and so the disk driver writes them.
constexpr int flash_count = 6;
constexpr int sample_rate = 48000;
constexpr int channels = 2;
constexpr double bound_ms = 45;

// In a sanitizer build every large buffer that GTK and cairo take to draw a frame is a fresh mapping,
// faulted in page by page, and the time from a due picture to the screen is more the sanitizer's than
// the player's: the bound holds the player as it is built to run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Under ThreadSanitizer the player draws several times slower, and a cue's first look on the screen
// is the sanitizer's time more than the subtitles': runs met a cue 46 and 51 ms late at +300 ms and,
// at 0, took the flash's own white for the cue. The driver is built without the sanitizer; the build
// gives it the options for the player it drives.
#if defined(E2E_TSAN_OPTIONS)
constexpr bool thread_sanitized = true;
#else
constexpr bool thread_sanitized = false;
#endif

std::filesystem::path const& flash_clip() {
    static std::filesystem::path const made = [] {
        auto path = clip_folder() / "flashes.mp4";
        std::string command =
            "ffmpeg -nostdin -v error -y"
            " -f lavfi -i \"color=c=black:s=320x240:r=25,"
            "drawbox=c=white:t=fill:enable='gte(t,0.5)*lt(mod(t+0.001,1),0.1)'\""
            " -f lavfi -i \"aevalsrc='if(gte(t,0.5)*lt(mod(t,1),0.1), 0.8*sin(2*PI*1000*t), 0)':s=" +
            std::to_string(sample_rate) + ":c=stereo:d=7\"" +
            " -t 7 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart '" + path.string() +
            "'";
        return std::system(command.c_str()) == 0 ? path : std::filesystem::path{};
    }();
    return made;
}

// A clip for the subtitle delay: black at 25 fps with a white full-frame flash at 3 s, and beside it
// a subtitle file whose one cue, two lines of solid blocks, stands from 5 s to 7 s: on the screen
// it comes 2 s after the flash, less or more the subtitle delay.
std::filesystem::path const& subtitled_clip() {
    static std::filesystem::path const made = [] {
        auto path = clip_folder() / "subtitled flash.mp4";
        std::string command =
            "ffmpeg -nostdin -v error -y"
            " -f lavfi -i \"color=c=black:s=320x240:r=25,drawbox=c=white:t=fill:enable='between(t,3,3.1)'\""
            " -f lavfi -i anullsrc=r=48000:cl=stereo"
            " -t 8 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart '" +
            path.string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path{};
        std::string blocks = "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588";
        std::ofstream{clip_folder() / "subtitled flash.srt", std::ios::binary}
            << "1\n00:00:05,000 --> 00:00:07,000\n" << blocks << "\n" << blocks << "\n";
        return path;
    }();
    return made;
}

double since(clock_type::time_point start, clock_type::time_point at) {
    return std::chrono::duration<double, std::milli>(at - start).count();
}

// Screen 0 as Xvfb keeps it in its file: an XWD header (big-endian words), a colour map, then the
// pixels, 32 bits each, which the server writes as it draws.
class screen_map {
public:
    explicit screen_map(std::filesystem::path const& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_size > 100) {
            size_ = static_cast<std::size_t>(status.st_size);
            void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) map_ = static_cast<std::uint8_t const*>(map);
        }
        ::close(fd);
        if (!map_) return;
        auto word = [&](int index) {
            std::uint8_t const* p = map_ + index * 4;
            return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
        };
        bool z_pixmap = word(2) == 2, whole_words = word(11) == 32;
        width_ = static_cast<int>(word(4));
        height_ = static_cast<int>(word(5));
        little_ = word(7) == 0;
        stride_ = word(12);
        masks_ = {word(14), word(15), word(16)};
        pixels_ = std::size_t{word(0)} + std::size_t{word(19)} * 12;  // the header, then 12 bytes a colour
        if (!z_pixmap || !whole_words || pixels_ + std::size_t{stride_} * static_cast<std::size_t>(height_) > size_)
            width_ = 0;
    }
    screen_map(screen_map const&) = delete;
    screen_map& operator=(screen_map const&) = delete;
    ~screen_map() {
        if (map_) ::munmap(const_cast<std::uint8_t*>(map_), size_);
    }

    bool usable() const { return map_ && width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The mean of red, green and blue at the pixel, 0..255.
    int brightness(int x, int y) const {
        std::uint8_t const* p = map_ + pixels_ + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) * 4;
        std::uint32_t pixel = little_ ? std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]
                                      : std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
        int sum = 0;
        for (std::uint32_t mask : masks_) {
            if (mask == 0) continue;
            std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
            std::uint32_t top = mask >> std::countr_zero(mask);
            sum += static_cast<int>(value * 255 / top);
        }
        return sum / 3;
    }

private:
    std::uint8_t const* map_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pixels_ = 0;
    std::uint32_t stride_ = 0;
    int width_ = 0, height_ = 0;
    bool little_ = true;
    std::array<std::uint32_t, 3> masks_{};
};

// The grid of pixels the watcher reads: every 40th pixel both ways, over the whole screen, since where
// the media area will be is only known once the clip plays.
constexpr int grid_step = 40;

// When something was first seen: at most `at` (ms since the watch began), after `at - window`.
struct moment {
    double at = 0;
    double window = 0;
};

struct look {
    moment seen;
    std::vector<std::uint8_t> light;  // brightness at each grid point, row by row
};

// The sound file's size as it grew.
struct growth {
    moment seen;
    std::uintmax_t size = 0;
};

// Looks at the screen and at the sound file every millisecond on a thread of its own.
class watcher {
public:
    watcher(screen_map const& screen, std::filesystem::path played)
        : screen_{screen}, played_{std::move(played)}, start_{clock_type::now()} {
        thread_ = std::thread{[this] { run(); }};
    }
    watcher(watcher const&) = delete;
    watcher& operator=(watcher const&) = delete;
    ~watcher() { stop(); }

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // After stop().
    std::vector<look> const& looks() const { return looks_; }
    std::vector<growth> const& growths() const { return growths_; }
    int columns() const { return (screen_.width() + grid_step - 1) / grid_step; }

private:
    void run() {
        int rows = (screen_.height() + grid_step - 1) / grid_step;
        looks_.reserve(30'000);
        std::optional<double> previous_began;
        std::uintmax_t size = 0;
        auto next = clock_type::now();
        while (!stopping_) {
            auto began = clock_type::now();
            look taken;
            taken.light.reserve(static_cast<std::size_t>(rows * columns()));
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns(); ++column)
                    taken.light.push_back(static_cast<std::uint8_t>(
                        screen_.brightness(column * grid_step + grid_step / 2, row * grid_step + grid_step / 2)));
            struct stat status {};
            bool sized = ::stat(played_.c_str(), &status) == 0;
            double ended = since(start_, clock_type::now());
            taken.seen = {ended, previous_began ? ended - *previous_began : ended};
            if (sized) {
                auto now_size = static_cast<std::uintmax_t>(status.st_size);
                // SDL opens the device once to see that it works, then again to play: a new file.
                if (now_size < size) growths_.clear();
                if (now_size != size) growths_.push_back({taken.seen, now_size});
                size = now_size;
            }
            looks_.push_back(std::move(taken));
            previous_began = since(start_, began);
            next += std::chrono::milliseconds{1};
            if (next < began) next = began;
            std::this_thread::sleep_until(next);
        }
    }

    screen_map const& screen_;
    std::filesystem::path played_;
    clock_type::time_point start_;
    std::atomic<bool> stopping_{false};
    std::vector<look> looks_;
    std::vector<growth> growths_;
    std::thread thread_;
};

// Beep onsets in what the device played: the first frame louder than a quarter of full scale after
// at least 0.3 s below it, in the left channel. Fed the file piece by piece as it grows.
class beep_finder {
public:
    void feed(std::vector<float> const& samples) {
        for (std::size_t i = 0; i + channels <= samples.size(); i += channels, ++frame_) {
            if (std::abs(samples[i]) > 0.25f) {
                if (quiet_ >= sample_rate * 3 / 10) onsets_.push_back(frame_);
                quiet_ = 0;
            } else {
                ++quiet_;
            }
        }
    }
    std::vector<std::int64_t> const& onsets() const { return onsets_; }
    std::int64_t frames() const { return frame_; }

private:
    std::int64_t frame_ = 0;
    std::int64_t quiet_ = sample_rate;
    std::vector<std::int64_t> onsets_;
};

// Reads what was added to the file since the last call. The device may yet open the file anew (SDL
// opens it once to see that it works, then to play): for knowing when to stop, not for measuring.
class growing_file {
public:
    explicit growing_file(std::filesystem::path path) : path_{std::move(path)} {}
    std::vector<float> more() {
        std::vector<float> samples;
        std::ifstream in{path_, std::ios::binary};
        if (!in) return samples;
        in.seekg(0, std::ios::end);
        auto end = static_cast<std::uintmax_t>(in.tellg());
        std::uintmax_t whole = end / (sizeof(float) * channels) * (sizeof(float) * channels);
        if (whole <= read_) return samples;
        samples.resize((whole - read_) / sizeof(float));
        in.seekg(static_cast<std::streamoff>(read_));
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        read_ = whole;
        return samples;
    }

private:
    std::filesystem::path path_;
    std::uintmax_t read_ = 0;
};

// The flashes' onsets: the first look where the mean of the grid points inside the middle of the media
// area is white, after at least 0.3 s of black there.
std::vector<moment> flash_onsets(watcher const& watched, accessible const& area) {
    std::vector<std::size_t> points;
    int columns = watched.columns();
    if (watched.looks().empty()) return {};
    auto count = watched.looks().front().light.size();
    for (std::size_t i = 0; i < count; ++i) {
        int x = static_cast<int>(i) % columns * grid_step + grid_step / 2;
        int y = static_cast<int>(i) / columns * grid_step + grid_step / 2;
        if (x >= area.x + area.width / 4 && x < area.x + area.width * 3 / 4 && y >= area.y + area.height / 4 &&
            y < area.y + area.height * 3 / 4)
            points.push_back(i);
    }
    std::vector<moment> onsets;
    if (points.size() < 4) return onsets;
    std::optional<double> last_white;
    for (auto const& taken : watched.looks()) {
        int sum = 0;
        for (auto i : points) sum += taken.light[i];
        bool white = sum > 128 * static_cast<int>(points.size());
        if (!white) continue;
        if (!last_white || taken.seen.at - *last_white > 300) onsets.push_back(taken.seen);
        last_white = taken.seen.at;
    }
    return onsets;
}

// When a subtitle first showed after `since` (ms of the watch, the flash's onset): the first look,
// once the band above the bar at the bottom of the media area was dark again, with at least three
// white grid points in that band, where the picture is black.
std::optional<moment> subtitle_onset(watcher const& watched, accessible const& area, double since) {
    int columns = watched.columns();
    if (watched.looks().empty()) return std::nullopt;
    std::vector<std::size_t> points;
    auto count = watched.looks().front().light.size();
    for (std::size_t i = 0; i < count; ++i) {
        int x = static_cast<int>(i) % columns * grid_step + grid_step / 2;
        int y = static_cast<int>(i) / columns * grid_step + grid_step / 2;
        if (x >= area.x + area.width / 4 && x < area.x + area.width * 3 / 4 && y >= area.y + area.height * 3 / 5 &&
            y < area.y + area.height - 90)
            points.push_back(i);
    }
    bool dark = false;
    for (auto const& taken : watched.looks()) {
        if (taken.seen.at <= since) continue;
        int white = 0;
        for (auto i : points) white += taken.light[i] > 200;
        if (white >= 3 && dark) return taken.seen;
        dark |= white == 0;
    }
    return std::nullopt;
}

// When the device played each beep's first frame: when the file first held the whole period the frame
// is in, plus the frame's place in that period.
std::vector<moment> beep_onsets(watcher const& watched, std::vector<std::int64_t> const& frames,
                                std::int64_t& period) {
    auto const& growths = watched.growths();
    // The period: the step the file most often grew by.
    std::map<std::uintmax_t, int> steps;
    for (std::size_t i = 1; i < growths.size(); ++i) ++steps[growths[i].size - growths[i - 1].size];
    std::uintmax_t step = 0;
    int most = 0;
    for (auto const& [size, times] : steps)
        if (times > most) most = times, step = size;
    std::uintmax_t frame_bytes = sizeof(float) * channels;
    period = static_cast<std::int64_t>(step / frame_bytes);
    std::vector<moment> onsets;
    if (period <= 0 || step % frame_bytes != 0) return onsets;
    for (auto frame : frames) {
        auto period_end = static_cast<std::uintmax_t>((frame / period + 1) * period) * frame_bytes;
        for (auto const& grown : growths)
            if (grown.size >= period_end) {
                double into = static_cast<double>(frame % period) * 1000.0 / sample_rate;
                onsets.push_back({grown.seen.at + into, grown.seen.window});
                break;
            }
    }
    return onsets;
}

class SoundAndPicture : public PlayerWindow {
protected:
    void SetUp() override {
        if (sanitized) GTEST_SKIP() << "a sanitizer build draws at the sanitizer's pace";
        desktop = std::make_unique<desktop_session>(desktop_options{.screen_file = true});
        played = desktop->folder() / "played.raw";
        // SDL_DISKAUDIODELAY stays unset: the driver then paces itself as a device would.
        player = desktop->start({E2E_PLAYER}, "player", {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played.string()}});
        ASSERT_TRUE(eventually([&] { return window_id().has_value(); }, 30s)) << "no window appeared";
        ASSERT_TRUE(eventually([&] { return pane_showing(); }, 30s)) << "the window's accessible tree never showed the pane";
    }
    void play_and_measure(std::filesystem::path const& heard_in, double expected_ms);
    std::filesystem::path played;
};

// Plays the clip with what the device plays going to `heard_in`, and judges each flash against its
// beep: within ±45 ms of `expected_ms` (picture less sound: a sound delay D gives -D).
void SoundAndPicture::play_and_measure(std::filesystem::path const& heard_in, double expected_ms) {
    ASSERT_FALSE(flash_clip().empty()) << "ffmpeg could not make the clip";
    screen_map screen{desktop->screen_file()};
    ASSERT_TRUE(screen.usable()) << "Xvfb's screen file " << desktop->screen_file() << " does not read as 32-bit XWD";
    // The pointer is drawn into the screen: out of the window with it.
    desktop->run("xdotool mousemove " + std::to_string(screen.width() - 1) + " " + std::to_string(screen.height() - 1));
    type(flash_clip().string());

    std::filesystem::path const& played = heard_in;
    std::optional<watcher> watched;
    watched.emplace(screen, played);
    key("Return");
    // Until every beep was played and a second after the last, so that its flash has had its time.
    growing_file file{played};
    beep_finder playing;
    bool heard_all = eventually(
        [&] {
            playing.feed(file.more());
            return playing.onsets().size() >= flash_count &&
                   playing.frames() > playing.onsets()[flash_count - 1] + sample_rate;
        },
        60s);
    watched->stop();
    ASSERT_TRUE(heard_all) << "the device played " << playing.onsets().size() << " of the clip's " << flash_count
                           << " beeps";
    beep_finder beeps;
    beeps.feed(growing_file{played}.more());
    ASSERT_EQ(beeps.onsets().size(), static_cast<std::size_t>(flash_count)) << "the device played other beeps";
    // Between the beeps the sound was played at its rate: a second apart in the file.
    for (std::size_t i = 1; i < beeps.onsets().size(); ++i)
        EXPECT_NEAR(beeps.onsets()[i] - beeps.onsets()[i - 1], sample_rate, sample_rate / 100)
            << "beeps " << i << " and " << i + 1 << " are not a second apart at " << sample_rate << " Hz";

    auto media = media_area();
    ASSERT_TRUE(media) << "no media area in the accessible tree";

    auto flashes = flash_onsets(*watched, *media);
    std::int64_t period = 0;
    auto heard = beep_onsets(*watched, beeps.onsets(), period);
    ASSERT_EQ(heard.size(), beeps.onsets().size()) << "the sound file's growth was not seen around every beep";
    EXPECT_EQ(flashes.size(), static_cast<std::size_t>(flash_count))
        << "not every flash reached the screen; the media area is " << media->x << "," << media->y << " "
        << media->width << "x" << media->height;
    std::printf("  sound: periods of %lld frames at %d Hz; media area %d,%d %dx%d\n", static_cast<long long>(period),
                sample_rate, media->x, media->y, media->width, media->height);

    int judged = 0;
    std::string offsets;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        moment const* shown = nullptr;
        for (auto const& flash : flashes)
            if (std::abs(flash.at - heard[i].at) < 500 &&
                (!shown || std::abs(flash.at - heard[i].at) < std::abs(shown->at - heard[i].at)))
                shown = &flash;
        if (!shown) {
            ADD_FAILURE() << "beep " << i + 1 << " had no flash within half a second";
            continue;
        }
        // Every offset the two windows allow, against the one expected.
        double least = shown->at - shown->window - heard[i].at - expected_ms;
        double most = shown->at - (heard[i].at - heard[i].window) - expected_ms;
        double offset = (least + most) / 2;
        bool within = least >= -bound_ms && most <= bound_ms;
        bool beyond = most < -bound_ms || least > bound_ms;
        std::printf("  pair %zu: picture - sound = %+6.1f ms (+-%.1f)%s\n", i + 1, offset + expected_ms,
                    (most - least) / 2,
                    within || beyond ? "" : ", undecided");
        char text[32];
        std::snprintf(text, sizeof text, "%s%+.1f", offsets.empty() ? "" : " ", offset);
        offsets += text;
        judged += within || beyond;
        EXPECT_FALSE(beyond) << "flash " << i + 1 << " was " << (offset > 0 ? "late" : "early") << " by "
                             << std::abs(offset) << " ms against its beep, beyond the " << expected_ms
                             << " ms expected";
    }
    RecordProperty("offsets_ms", offsets);
    EXPECT_GE(judged, flash_count - 1) << "too few pairs were measured closely enough to judge";
}

TEST_F(SoundAndPicture, EachFlashReachesTheScreenWithinFortyFiveMillisecondsOfItsBeep) {
    play_and_measure(played, 0);
}

// The sound delay the keys set is said in words and kept for the device: started again, the player
// plays each beep that much later (or earlier) against its flash, within the same ±45 ms.
TEST_F(SoundAndPicture, ASoundDelayKeptForTheDeviceMovesEachBeepByIt) {
    ASSERT_FALSE(flash_clip().empty()) << "ffmpeg could not make the clip";
    struct delayed {
        char const* keys;  // from in time (Ctrl+0 first)
        int delay_ms;
        char const* said;
    };
    int run = 0;
    for (auto const& [keys, delay_ms, said] : std::vector<delayed>{
             {"ctrl+plus ctrl+equal ctrl+KP_Add", 300, "Sound 0.3 s later than the picture"},
             {"ctrl+minus ctrl+KP_Subtract", -200, "Sound 0.2 s earlier than the picture"},
         }) {
        SCOPED_TRACE(said);
        // Set while a clip plays (keys act on media), on a device of its own file.
        restart_hearing(desktop->folder() / ("setting-" + std::to_string(run) + ".raw"));
        type(flash_clip().string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return time_played() >= 0; }, 30s)) << "the clip did not start";
        key("ctrl+0");
        ASSERT_TRUE(eventually([&] { return find_text("Sound in time with the picture").has_value(); }))
            << "Ctrl+0 did not say the sound is in time";
        key(keys);
        ASSERT_TRUE(eventually([&] { return find_text(said).has_value(); })) << "the keys did not say it";
        // Written for the device SDL's disk output names.
        std::string kept = "sound-delay " + std::to_string(delay_ms * 1000) + " ";
        auto state = desktop->folder() / "home" / ".local" / "state" / "tavolinquester" / "state";
        ASSERT_TRUE(eventually([&] {
            std::ifstream in{state};
            std::string text{std::istreambuf_iterator<char>{in}, {}};
            return text.find(kept) != std::string::npos;
        })) << "the state file never kept the delay";
        auto heard = desktop->folder() / ("heard-" + std::to_string(run++) + ".raw");
        restart_hearing(heard);
        play_and_measure(heard, -delay_ms);
    }
}

// z and x move a subtitle file's cue earlier and later against the picture, as mpv's keys do, and
// say so; the next media starts in time. On the screen, the cue shows 2 s after the flash less or
// more the delay.
TEST_F(SoundAndPicture, SubtitleDelayMovesWhenTheCueShowsAgainstThePicture) {
    if (thread_sanitized) GTEST_SKIP() << "a ThreadSanitizer build draws at the sanitizer's pace";
    ASSERT_FALSE(subtitled_clip().empty()) << "ffmpeg could not make the clip";
    screen_map screen{desktop->screen_file()};
    ASSERT_TRUE(screen.usable()) << "Xvfb's screen file does not read as 32-bit XWD";
    desktop->run("xdotool mousemove " + std::to_string(screen.width() - 1) + " " + std::to_string(screen.height() - 1));
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    struct delayed {
        char const* keys;  // pressed as the clip starts; none for a new media, which starts in time
        int delay_ms;
        char const* said;
    };
    for (auto const& [keys, delay_ms, said] : std::vector<delayed>{
             {"x x x", 300, "Subtitles 0.3 s later"},
             {"", 0, nullptr},
             {"z z z z z", -500, "Subtitles 0.5 s earlier"},
         }) {
        SCOPED_TRACE(delay_ms);
        std::optional<watcher> watched;
        watched.emplace(screen, played);
        type(subtitled_clip().string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return time_played() >= 0; }, 30s)) << "the clip did not start";
        if (*keys) {
            key(keys);
            ASSERT_TRUE(eventually([&] { return find_text(said).has_value(); })) << "the keys did not say it";
        }
        // Until the clip has ended and the pane is back for the next.
        ASSERT_TRUE(eventually([&] { return time_played() >= 7; }, 30s)) << "the clip did not play on";
        watched->stop();
        auto media = media_area();
        ASSERT_TRUE(media);
        auto flashes = flash_onsets(*watched, *media);
        ASSERT_EQ(flashes.size(), 1u) << "the flash was not seen once";
        auto shown = subtitle_onset(*watched, *media, flashes.front().at);
        ASSERT_TRUE(shown) << "the cue never showed";
        double after = shown->at - flashes.front().at;
        std::printf("  subtitle delay %+d ms: the cue showed %.1f ms (+-%.1f) after the flash\n", delay_ms, after,
                    (shown->window + flashes.front().window) / 2);
        EXPECT_NEAR(after, 2000 + delay_ms, bound_ms + shown->window + flashes.front().window);
        // The next clip is typed into the address box, over what it holds.
        key("ctrl+l");
        ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); }, 20s))
            << "the address box did not take the focus";
        key("ctrl+a");
    }
}

}  // namespace
}  // namespace e2e
