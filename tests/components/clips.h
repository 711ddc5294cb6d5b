#pragma once

#include <filesystem>
#include <string>

// Media made for the tests at test time with the ffmpeg command-line tool: small, deterministic clips
// in a temporary folder that lives as long as the test binary. Each clip is made on first use.
namespace clips {

// The clip's path, made now if it was not yet; a clip that cannot be made fails the test that asked.
std::filesystem::path path(std::string const& name);

// The folder the clips are made in; other files may be written there too.
std::filesystem::path folder();

// Every clip the tests know: name, then what it holds.
//   av.mp4        H.264 320x240 25 fps + AAC 48 kHz stereo, 2 s, a key frame every second
//   av.m3u8       av.mp4 as an HLS playlist of one-second MPEG-TS segments
//   av.webm       VP9 160x120 25 fps + Opus 48 kHz stereo, 2 s, titled "Quillmark Test Clip"
//   tone.mp3      MP3 44.1 kHz stereo, 2 s
//   tone.flac     FLAC 44.1 kHz mono, 2 s
//   picture.mp4   H.264 320x240 25 fps, 2 s, no sound
//   halves.mp4    H.264 320x240, 1 s: red above, blue below
//   rotated.mp4   halves.mp4 with a display matrix turning it a quarter clockwise
//   quarters.mp4  H.264 320x240, 1 s: red top left, green top right, blue bottom left, white bottom right
//   wide-rotated.mp4  quarters.mp4 at 160x120 with pixels twice as wide, turned a quarter clockwise
//   wide.mp4      H.264 160x120 with pixels twice as wide as high, 1 s
//   display-size.mkv  H.264 160x120 shown at 2:1 by Matroska's display size alone, 1 s
//   cover.flac    FLAC with a red 300x200 JPEG cover, title "Cover Song", artist "Ada Artist", album "Red Album"
//   cover.mp3     MP3 with a green 200x300 PNG cover, artist "Mp Three", album "Green Album"
//   cover.m4a     AAC in MP4 with a blue 240x240 JPEG cover, artist "Em Four", album "Blue Album"
//   broken-cover.mp3  cover.mp3 with its picture's bytes spoilt
//   video-cover.mp4   H.264 320x240 + AAC, 1 s, with a 64x64 JPEG cover attached
//   tags/tags.flac    FLAC tagged artist "Tag Artist", album "Tag Album", no cover
//   beside/plain.flac FLAC with a yellow 160x90 Cover.JPG beside it
//   no-cover/plain.flac FLAC beside a pipe named cover.jpg, a folder.png of text and a 20 MP front.jpg
//   chapters.mkv, chapters.mp4, chapters.ogg  AAC (Vorbis in Ogg), 3 s, chapters "Opening" at 0, an
//                 untitled one at 1 s (not in the MP4) and "The Bridge — Über" at 2.5 s
//   many-chapters.mkv  PCM, 10 s, 2000 chapters "Section 0" ... 5 ms apart
//   subtitles.mkv a subtitle stream only
//   flat.mkv      one flat colour, 1280x720
//   colour-*.mkv  four stripes of known colours in one matrix and range each (see clips.cpp), at 8 or
//                 10 bits, some in BT.2020's primaries
//   interlaced.ts  MPEG-2 in MPEG-TS, 320x240, 25 interlaced frames a second (top field first), 2 s: a
//                  white bar moving right over black, 8 pixels a field
//   interlaced.mkv the same in H.264, bottom field first; interlaced.dv: DV 720x576, bottom first, 1 s
//   progressive-bar.mkv  the bar at 25 whole pictures a second, H.264, 2 s
//   ramp-8bit.mkv, ramp-10bit.mkv  a smooth grey ramp at 8 and 10 bits
//   pq-patches.mkv, pq-patches-unlabelled.mkv, hlg-patches.mkv  HDR stripes, with and without light
//                 levels; *.rgb beside them: their first picture tone-mapped by ffmpeg's filters
//   quiet-loud.mkv 6 s of a quiet tone with a click each second, then 6 s of a loud one (float PCM,
//                 48 kHz stereo), H.264 64x48 10 fps; quiet-loud.f32 its samples as raw floats
//   truncated.mp4 the first 60 % of av.mp4
//   empty.bin, random.bin, text.txt: files that are no media

}  // namespace clips
