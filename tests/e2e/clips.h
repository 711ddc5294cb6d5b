#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Clips the end-to-end tests open, made with ffmpeg once per test process.
namespace e2e {

// The folder this test process makes its clips in. It goes, with the clips, when the process ends,
// unless TAVOLINQUESTER_E2E_KEEP asks to keep it to look at.
inline std::filesystem::path const& clip_folder() {
    struct folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tavolinquester-e2e-clips-" + std::to_string(::getpid()));
        folder() { std::filesystem::create_directories(path); }
        ~folder() {
            if (std::getenv("TAVOLINQUESTER_E2E_KEEP")) return;
            std::error_code failed;
            std::filesystem::remove_all(path, failed);
            if (failed) std::fprintf(stderr, "could not remove %s: %s\n", path.c_str(), failed.message().c_str());
        }
    };
    static folder const made;
    return made.path;
}

// Runs ffmpeg with these arguments (inputs and codecs) to make `name` in the clip folder; an empty
// path when ffmpeg failed.
inline std::filesystem::path make_clip(std::string const& name, std::string const& arguments) {
    auto path = clip_folder() / name;
    std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + path.string() + "'";
    return std::system(command.c_str()) == 0 ? path : std::filesystem::path{};
}

// testsrc2 moves in every frame; the tone is 440 Hz.
inline std::string moving_picture_and_tone(int seconds) {
    return "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t " + std::to_string(seconds) +
           " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart";
}

// A short clip for the tests that only open one.
inline std::filesystem::path const& clip() {
    static std::filesystem::path const made = make_clip("clip.mp4", moving_picture_and_tone(2));
    return made;
}

// Long enough to watch its pictures move, short enough to wait for its end.
inline std::filesystem::path const& moving_clip() {
    static std::filesystem::path const made = make_clip("moving.mp4", moving_picture_and_tone(3));
    return made;
}

// Long enough to pause, seek, resume and go full screen while it plays.
inline std::filesystem::path const& long_clip() {
    static std::filesystem::path const made = make_clip("long.mp4", moving_picture_and_tone(12));
    return made;
}

// Twelve seconds with one key frame every eight: a seek lands far from a key frame.
inline std::filesystem::path const& long_gop_clip() {
    static std::filesystem::path const made =
        make_clip("long-gop.mp4", moving_picture_and_tone(12) + " -x264-params keyint=200:min-keyint=200:scenecut=0");
    return made;
}

// Eight seconds of moving pictures with two seconds of sound: long enough past the sound for the
// pictures to be seen moving on a slow build.
inline std::filesystem::path const& short_sound_clip() {
    static std::filesystem::path const made =
        make_clip("short-sound.mp4",
                  "-f lavfi -t 8 -i testsrc2=size=320x240:rate=25 -f lavfi -t 2 -i sine=frequency=440 "
                  "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart");
    return made;
}

// Sound only, with a title tag: three seconds of a 440 Hz tone.
inline std::filesystem::path const& tone_clip() {
    static std::filesystem::path const made =
        make_clip("tone.mp3", "-f lavfi -i sine=frequency=440 -t 3 -metadata title='Test tone' -c:a libmp3lame");
    return made;
}

// Sound only, without tags: the player can only name it by its file.
inline std::filesystem::path const& untitled_tone_clip() {
    static std::filesystem::path const made =
        make_clip("untitled tone.mp3", "-f lavfi -i sine=frequency=440 -t 3 -map_metadata -1 -c:a libmp3lame");
    return made;
}

// A red picture and nothing else: where its pixels land and what colour they have show that a
// renderer was handed the picture's bytes in the right order.
inline std::filesystem::path const& red_clip() {
    static std::filesystem::path const made = make_clip(
        "red.mp4", "-f lavfi -i color=c=red:size=320x240:rate=25 -t 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                   "-movflags +faststart");
    return made;
}

// A clip whose header announces thirty seconds, with the bytes of about three.
inline std::filesystem::path const& cut_short_clip() {
    static std::filesystem::path const made = [] {
        auto whole = make_clip("whole.mp4", moving_picture_and_tone(30) + " -b:v 150k");
        if (whole.empty()) return std::filesystem::path{};
        auto cut = clip_folder() / "cut short.mp4";
        std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 10);
        return cut;
    }();
    return made;
}

// Fourteen seconds with a 440 Hz track ("Low", English), an 880 Hz track ("High", German) and
// English SubRip: "Quillmark subtitle" from 1 s to 10 s, "Second subtitle" from 11 s to the end,
// long enough for a busy machine's slow read of the tree to find it.
inline std::filesystem::path const& tracks_clip() {
    static std::filesystem::path const made = [] {
        auto srt = clip_folder() / "tracks-source.srt";
        std::string command =
            "printf '1\\n00:00:01,000 --> 00:00:10,000\\nQuillmark subtitle\\n\\n2\\n"
            "00:00:11,000 --> 00:00:14,000\\nSecond subtitle\\n' > '" +
            srt.string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path{};
        return make_clip("tracks.mkv",
                         "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                         "-f lavfi -i sine=frequency=880:sample_rate=48000 -i '" +
                             srt.string() +
                             "' -t 14 -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -preset veryfast "
                             "-pix_fmt yuv420p -c:a aac -ac 2 -c:s srt -metadata:s:a:0 language=eng "
                             "-metadata:s:a:0 title=Low -metadata:s:a:1 language=deu -metadata:s:a:1 title=High "
                             "-metadata:s:s:0 language=eng -disposition:a:0 default -disposition:a:1 0 "
                             "-disposition:s:0 default -default_mode passthrough");
    }();
    return made;
}

}  // namespace e2e
