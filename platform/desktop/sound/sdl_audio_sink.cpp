#include "platform/desktop/sound/sdl_audio_sink.h"

#include <SDL.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::desktop {

namespace {

std::int64_t steady_now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SDL's audio subsystem, started once for the process. SDL's default driver (ALSA) initialises on a
// machine without a sound card and only fails to open a device; then there is no device, and the
// caller plays at the pace of real time without one. SDL's own dummy driver is not used for that: it
// sleeps whole milliseconds a period and plays fast (0.7 % measured here), a clock pictures would follow.
// The subsystem stays for the life of the process: sinks may still be closing while static objects go.
class sdl_audio_system {
public:
    static sdl_audio_system& get() {
        static sdl_audio_system system;
        return system;
    }
    bool usable() const noexcept { return usable_; }

private:
    sdl_audio_system() {
        // Otherwise SDL takes SIGINT and SIGTERM, and a plain kill no longer ends the player.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return;
        char const* driver = SDL_GetCurrentAudioDriver();
        usable_ = driver && std::strcmp(driver, "dummy") != 0 && opens();
        if (!usable_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static bool opens() {
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0) return false;
        SDL_CloseAudioDevice(device);
        return true;
    }
    bool usable_ = false;
};

class sdl_audio_sink final : public media::audio_sink {
public:
    explicit sdl_audio_sink(double gain) : gain_{static_cast<float>(gain)} {}
    ~sdl_audio_sink() override { close(); }

    // Opens the device; false when it does not open.
    bool start(media::AudioStreamInfo const& format, media::AudioStreamInfo& granted) {
        SDL_AudioSpec want{};
        want.freq = format.sampleRate > 0 ? format.sampleRate : 48000;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(format.channels > 0 && format.channels <= 8 ? format.channels : 2);
        want.samples = 1024;  // about 20 ms at 48 kHz: small enough for a close clock
        want.callback = &sdl_audio_sink::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device_ == 0) return false;
        spec_ = want;
        spec_.freq = have.freq;
        spec_.channels = have.channels;
        {
            std::lock_guard lock{mutex_};
            channels_ = have.channels;
            rate_ = have.freq;
            // A sound card's driver queues what it was handed behind about one period more; SDL's own
            // disk and dummy drivers play each period in the time after they took it.
            char const* driver = SDL_GetCurrentAudioDriver();
            bool queues = !driver || (std::strcmp(driver, "disk") != 0 && std::strcmp(driver, "dummy") != 0);
            device_frames_ = queues ? have.samples : 0;
            period_frames_ = have.samples;
            ring_.assign(static_cast<std::size_t>(have.freq) * have.channels, 0.0f);  // one second
        }
        granted = granted_ = {have.freq, have.channels};
        SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
        return true;
    }

    media::AudioStreamInfo open(media::AudioStreamInfo const& format) override {
        // Opened by open_sdl_audio_sink; a second open keeps the device and its format.
        (void)format;
        return granted_;
    }
    std::int32_t free_frames() override {
        std::lock_guard lock{mutex_};
        return capacity() - buffered_;
    }
    void write(float const* samples, std::int32_t frames) override {
        std::lock_guard lock{mutex_};
        frames = std::clamp(frames, 0, capacity() - buffered_);
        std::size_t count = static_cast<std::size_t>(frames) * channels_;
        std::size_t end = (start_ + static_cast<std::size_t>(buffered_) * channels_) % ring_.size();
        for (std::size_t i = 0; i < count; ++i) ring_[(end + i) % ring_.size()] = samples[i];
        buffered_ += frames;
    }
    std::int32_t buffered_frames() override {
        rest_if_paused_long();
        std::lock_guard lock{mutex_};
        return buffered_;
    }
    // As SDL's device pulls a period at a time, what it pulled last is heard from about a device
    // buffer after the pull (as mpv's SDL output reckons), and what the ring holds after that.
    // Before the first pull, a period is reckoned.
    std::int64_t delay() override {
        rest_if_paused_long();
        std::lock_guard lock{mutex_};
        if (rate_ <= 0) return 0;
        std::int64_t now = paused_ ? pausedAt_ : steady_now();
        std::int64_t device = static_cast<std::int64_t>(device_frames_) * 1'000'000 / rate_;
        if (pulledAt_ != 0)
            device = std::max<std::int64_t>(0, pulledAt_ + device + pulledFrames_ * 1'000'000 / rate_ - now);
        else
            device += static_cast<std::int64_t>(period_frames_) * 1'000'000 / rate_;
        return device + static_cast<std::int64_t>(buffered_) * 1'000'000 / rate_;
    }
    void pause(bool paused) override {
        {
            std::lock_guard lock{mutex_};
            if (paused == paused_) return;
            std::int64_t now = steady_now();
            // What the device held waits with it.
            if (paused)
                pausedAt_ = now;
            else if (pulledAt_ != 0)
                pulledAt_ += now - pausedAt_;
            paused_ = paused;
        }
        if (!paused && resting_) wake();
        if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
    void flush() override {
        std::lock_guard lock{mutex_};
        start_ = 0;
        buffered_ = 0;
    }
    void volume(double gain) override { gain_.store(static_cast<float>(gain)); }
    void close() override {
        // Waits for a running callback, which reads this object.
        if (device_) SDL_CloseAudioDevice(std::exchange(device_, 0));
    }

private:
    // SDL's thread goes on handing a paused device silence. Paused for a while, the device is closed
    // (at the engine's next look) so that a paused player costs nothing, and opened again to play.
    void rest_if_paused_long() {
        {
            std::lock_guard lock{mutex_};
            if (!paused_ || resting_ || !device_ || steady_now() - pausedAt_ < rest_after_us) return;
            resting_ = true;
            // What the device held is not heard: the next pull starts afresh.
            pulledAt_ = 0;
        }
        SDL_CloseAudioDevice(std::exchange(device_, 0));  // waits for a running callback
    }
    void wake() {
        resting_ = false;
        SDL_AudioSpec want = spec_;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);  // SDL converts to what it has now
        if (device_ == 0) g_warning("The sound device did not open again: %s", SDL_GetError());
    }
    static constexpr std::int64_t rest_after_us = 1'000'000;

    std::int32_t capacity() const { return static_cast<std::int32_t>(ring_.size() / std::max(1, channels_)); }

    static void SDLCALL pull(void* self, Uint8* stream, int length) {
        static_cast<sdl_audio_sink*>(self)->fill(reinterpret_cast<float*>(stream),
                                                 static_cast<std::size_t>(length) / sizeof(float));
    }
    void fill(float* out, std::size_t count) {
        float gain = gain_.load();
        std::lock_guard lock{mutex_};
        std::size_t frames = std::min(count / std::max(1, channels_), static_cast<std::size_t>(buffered_));
        std::size_t samples = frames * channels_;
        for (std::size_t i = 0; i < samples; ++i) out[i] = ring_[(start_ + i) % ring_.size()] * gain;
        std::fill(out + samples, out + count, 0.0f);  // an underrun is heard as silence
        if (!ring_.empty()) start_ = (start_ + samples) % ring_.size();
        buffered_ -= static_cast<std::int32_t>(frames);
        pulledAt_ = steady_now();
        pulledFrames_ = static_cast<std::int64_t>(frames);
    }

    std::atomic<float> gain_;
    SDL_AudioDeviceID device_ = 0;
    media::AudioStreamInfo granted_;
    std::mutex mutex_;
    std::vector<float> ring_;
    int channels_ = 0;
    std::size_t start_ = 0;  // index of the first unplayed sample
    std::int32_t buffered_ = 0;
    int rate_ = 0;
    int device_frames_ = 0;      // what the device holds beyond the period it plays
    int period_frames_ = 0;      // what it takes at a time
    std::int64_t pulledAt_ = 0;  // steady microseconds of the last pull; 0 before the first
    std::int64_t pulledFrames_ = 0;
    bool paused_ = false;
    std::int64_t pausedAt_ = 0;
    SDL_AudioSpec spec_{};  // what the device was opened with, to open it again alike
    bool resting_ = false;  // closed while paused; only the engine's thread changes it
};

}  // namespace

std::unique_ptr<media::audio_sink> open_sdl_audio_sink(media::AudioStreamInfo const& format, double gain,
                                                       media::AudioStreamInfo& granted) {
    if (!sdl_audio_system::get().usable()) return nullptr;
    auto sink = std::make_unique<sdl_audio_sink>(gain);
    if (!sink->start(format, granted)) return nullptr;
    return sink;
}

std::string sdl_sound_device_name() {
    if (!sdl_audio_system::get().usable()) return {};
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
        std::string found = name;
        SDL_free(name);
        return found;
    }
    // Drivers that cannot say which is the default (ALSA, SDL's disk output) still list their devices.
    if (SDL_GetNumAudioDevices(0) == 1)
        if (char const* only = SDL_GetAudioDeviceName(0, 0)) return only;
    char const* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

}  // namespace platform::desktop
