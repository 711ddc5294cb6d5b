#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Small deterministic clips made with the ffmpeg command-line tool, once per test binary.
namespace clips {

inline std::filesystem::path folder() {
    static std::filesystem::path const made = [] {
        auto path = std::filesystem::temp_directory_path() / ("tavolinquester-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return made;
}

// The clip's path, made on first use; empty when ffmpeg failed.
inline std::filesystem::path make(std::string const& name, std::string const& arguments) {
    auto path = folder() / name;
    if (!std::filesystem::exists(path)) {
        std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

// Two seconds of a moving test pattern and a 440 Hz tone: H.264 and AAC in MP4.
inline std::filesystem::path video_with_audio() {
    return make("pattern-tone.mp4",
                "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 "
                "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart");
}

// Four seconds of pictures with a second and a half of sound missing in the middle: MPEG-TS.
inline std::filesystem::path sound_with_a_gap() {
    return make("sound-gap.ts",
                "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 "
                "-af \"aselect='not(between(t,1,2.5))'\" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac");
}

// Four seconds of pictures and two of sound.
inline std::filesystem::path sound_ending_early() {
    return make("short-sound.mp4",
                "-f lavfi -t 4 -i testsrc2=size=320x240:rate=25 -f lavfi -t 2 -i sine=frequency=440:sample_rate=48000 "
                "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart");
}

// Four one-second HLS segments of the pattern and tone, the third of them missing.
inline std::filesystem::path playlist_missing_a_segment() {
    auto playlist = make("gap.m3u8",
                         "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                         "-t 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -f hls -hls_time 1 "
                         "-hls_playlist_type vod -hls_segment_filename '" +
                             (folder() / "gap-%d.ts").string() + "'");
    if (!playlist.empty()) std::filesystem::remove(folder() / "gap-2.ts");
    return playlist;
}

inline std::filesystem::path video_only() {
    return make("pattern.webm", "-f lavfi -i testsrc2=size=160x120:rate=25 -t 1 -c:v libvpx-vp9 -deadline realtime");
}

inline std::filesystem::path text_file() {
    auto path = folder() / "notes.txt";
    if (!std::filesystem::exists(path)) std::system(("echo 'just some words' > '" + path.string() + "'").c_str());
    return path;
}

class Cleanup : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(folder()); }
};

}  // namespace clips
