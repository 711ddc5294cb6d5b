#include "clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace clips {

namespace {

namespace fs = std::filesystem;

// ffmpeg arguments after the program name; "{out}" stands for the clip, "{dir}" for the folder.
struct recipe {
    std::vector<std::string> commands;
    std::vector<std::string> needs = {};  // clips the commands read
};

std::string const quiet = "ffmpeg -nostdin -v error -y -threads 1 ";
std::string const tone48k = "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
std::string const tone44k = "-f lavfi -i sine=frequency=440:sample_rate=44100 ";
std::string const h264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p ";
std::string const halves_source =
    "-f lavfi -i color=c=red:size=320x240:rate=25,drawbox=y=120:w=320:h=120:color=blue:t=fill ";
std::string const quarters_source =
    "-f lavfi -i color=c=red:size=320x240:rate=25,drawbox=x=160:w=160:h=120:color=lime:t=fill,"
    "drawbox=y=120:w=160:h=120:color=blue:t=fill,drawbox=x=160:y=120:w=160:h=120:color=white:t=fill ";

// Four upright stripes of the colours given, 0xRRGGBB each, made as RGB and turned into 4:2:0
// losslessly with the matrix and range named, then tagged as `tags` says (nothing: untagged).
std::string stripes(std::vector<std::string> const& colours, int width, int height, std::string const& matrix,
                    std::string const& range, std::string const& tags, std::string const& pixel_format) {
    std::string stripe = ":s=" + std::to_string(width / 4) + "x" + std::to_string(height) + ":r=25:d=0.2,format=rgb24";
    std::string inputs;
    for (std::size_t i = 0; i < colours.size(); ++i)
        inputs += "color=c=" + colours[i] + stripe + "[" + std::string(1, static_cast<char>('a' + i)) + "];";
    return quiet + "-f lavfi -i \"" + inputs + "[a][b][c][d]hstack=inputs=4\" -vf scale=out_color_matrix=" + matrix +
           ":out_range=" + range + ",format=" + pixel_format + " -c:v libx264 -preset veryfast -qp 0 " + tags +
           " {out}";
}

// Four upright stripes of known colours (green 0x00C000, red 0xC00000, blue 0x0000C0, a skin tone
// 0xE0A080), in the matrix and range named.
std::string patches(int width, int height, std::string const& matrix, std::string const& range,
                    std::string const& tags, std::string const& pixel_format = "yuv420p") {
    return stripes({"0x00C000", "0xC00000", "0x0000C0", "0xE0A080"}, width, height, matrix, range, tags,
                   pixel_format);
}

// Stripes whose RGB is BT.2020's (a green, a red, a blue and a skin tone that BT.709's primaries can
// show too), tagged so, at 10 or 8 bits.
std::vector<std::string> const wide_stripes = {"0x80A080", "0xA06060", "0x6060A0", "0xC8A080"};
std::string const wide_tags = "-colorspace bt2020nc -color_primaries bt2020 -color_trc bt709 -color_range tv";

// Stripes of PQ (or HLG) signal in BT.2020: a grey about SDR's white, a bright red and blue, and a
// white of 1000 cd/m² in PQ.
std::vector<std::string> const hdr_stripes = {"0x808080", "0xA86050", "0x5070A8", "0xC0C0C0"};
std::string const pq_tags = "-colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084 -color_range tv";
std::string const hlg_tags = "-colorspace bt2020nc -color_primaries bt2020 -color_trc arib-std-b67 -color_range tv";

// A horizontal grey ramp of sixteen 8-bit levels (64 to 80 in Y) over 1024 columns: at 10 bits a step
// every 16 columns, at 8 every 64.
std::string ramp(std::string const& pixel_format, std::string const& luma, std::string const& grey) {
    return quiet + "-f lavfi -i \"nullsrc=s=1024x64:r=25:d=0.2,format=" + pixel_format + ",geq=lum='" + luma +
           "':cb=" + grey + ":cr=" + grey + "\" -c:v libx264 -preset veryfast -qp 0 "
           "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv {out}";
}

// `command` writing `file` instead of the clip.
std::string writing(std::string command, std::string const& file) {
    return command.replace(command.rfind("{out}"), 5, file);
}

// `command` with another encoder than libx264's lossless one.
std::string substitute_codec(std::string command, std::string const& codec) {
    std::string const x264 = "-c:v libx264 -preset veryfast -qp 0 ";
    return command.replace(command.find(x264), x264.size(), codec);
}

// What ffmpeg's own filters make of an HDR clip's first picture, as packed RGB: into linear light, into
// BT.709's primaries, Möbius's curve with no desaturation (`peak`: tonemap's option, empty for what the
// picture carries), and back into BT.709's transfer.
recipe tone_mapped(std::string const& clip, std::string const& peak) {
    return {{quiet + "-i {dir}/" + clip +
             " -frames:v 1 -vf \"zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=mobius:desat=0" + peak +
             ",zscale=t=bt709:m=gbr:r=full,format=gbrp\" -pix_fmt rgb24 -f rawvideo {out}"},
            {clip}};
}

// A white bar a tenth of the width moving right over black, 8 pixels a picture at 50 pictures a
// second, then woven into interlaced frames by tinterlace `weave` (none: left at `rate`).
std::string moving_bar(int width, int height, std::string const& weave, int seconds = 2, int rate = 50) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string bar = std::to_string(width / 10) + "x" + std::to_string(height);
    std::string speed = std::to_string(8 * rate);
    std::string range = std::to_string(width - width / 10);
    return "-f lavfi -i \"color=c=black:s=" + size + ":r=" + std::to_string(rate) + "[bg];color=c=white:s=" + bar +
           ":r=" + std::to_string(rate) + "[bar];[bg][bar]overlay=x='mod(t*" + speed + "," + range + ")'" +
           (weave.empty() ? "" : ",tinterlace=" + weave) + ",format=yuv420p\" -t " + std::to_string(seconds) + " ";
}

// One channel of quiet-loud.mkv: a tone at `hertz` with a slow swell.
std::string quiet_loud_channel(std::string const& hertz) {
    return "if(lt(t,6),0.02+0.25*lt(mod(t,1),0.001),0.7)*sin(2*PI*" + hertz + "*t)*(0.75+0.25*sin(2*PI*3*t))";
}

// Two seconds of a tone with a flat cover attached as `codec`, tagged with these (an empty title: none).
std::string cover_clip(std::string const& colour, std::string const& size, std::string const& codec,
                       std::string const& sound, std::string const& title, std::string const& artist,
                       std::string const& album) {
    return quiet + tone44k + "-f lavfi -i color=c=" + colour + ":size=" + size +
           " -t 2 -map 0:a -map 1:v -frames:v 1 " + sound + " -c:v " + codec + " -disposition:v attached_pic " +
           (title.empty() ? "" : "-metadata title=\"" + title + "\" ") + "-metadata artist=\"" + artist +
           "\" -metadata album=\"" + album + "\" {out}";
}

std::map<std::string, recipe> const recipes = {
    {"av.mp4",
     {{quiet + "-f lavfi -i testsrc2=size=320x240:rate=25 " + tone48k + "-t 2 -ac 2 " + h264 +
       "-x264-params keyint=25:min-keyint=25:scenecut=0 -c:a aac -movflags +faststart {out}"}}},
    // Six seconds of a colour each (red, lime, blue, yellow, white, magenta), a key frame at the start
    // of each and no other, with a tone.
    {"colour-seconds.mp4",
     {{quiet + "-f lavfi -i \"color=c=red:s=320x180:r=25:d=1[a];color=c=lime:s=320x180:r=25:d=1[b];"
               "color=c=blue:s=320x180:r=25:d=1[c];color=c=yellow:s=320x180:r=25:d=1[d];"
               "color=c=white:s=320x180:r=25:d=1[e];color=c=magenta:s=320x180:r=25:d=1[f];"
               "[a][b][c][d][e][f]concat=n=6\" " +
       tone48k + "-t 6 -ac 2 " + h264 + "-x264-params keyint=25:min-keyint=25:scenecut=0 -c:a aac {out}"}}},
    // One key frame every eight seconds.
    {"long-gop.mp4",
     {{quiet + "-f lavfi -i testsrc2=size=160x120:rate=25 " + tone48k + "-t 10 -ac 2 " + h264 +
       "-x264-params keyint=200:min-keyint=200:scenecut=0 -c:a aac -movflags +faststart {out}"}}},
    // Thirty-five seconds, made to be cut short.
    {"long.mp4",
     {{quiet + "-f lavfi -i testsrc2=size=160x120:rate=25 " + tone48k + "-t 35 -ac 2 " + h264 +
       "-b:v 100k -c:a aac -b:a 64k -movflags +faststart {out}"}}},
    // Pictures of 8000 by 8000 pixels: a small file that would take hundreds of megabytes to show.
    {"huge.avi", {{quiet + "-f lavfi -i color=c=gray:size=8000x8000:rate=1 -frames:v 2 -c:v mjpeg {out}"}}},
    {"av.webm",
     {{quiet + "-f lavfi -i testsrc2=size=160x120:rate=25 " + tone48k +
       "-t 2 -ac 2 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k -c:a libopus "
       "-metadata title=\"Quillmark Test Clip\" {out}"}}},
    {"tone.mp3", {{quiet + "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 -ac 2 -c:a libmp3lame {out}"}}},
    {"tone.flac", {{quiet + "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 -c:a flac {out}"}}},
    {"picture.mp4", {{quiet + "-f lavfi -i testsrc2=size=320x240:rate=25 -t 2 " + h264 + "{out}"}}},
    {"halves.mp4", {{quiet + halves_source + "-t 1 " + h264 + "{out}"}}},
    // A width that is no multiple of eight, as 854 is.
    {"narrow-halves.mp4",
     {{quiet + "-f lavfi -i color=c=red:size=324x240:rate=25,drawbox=y=120:w=324:h=120:color=blue:t=fill -t 1 " + h264 +
       "{out}"}}},
    // The muxer writes the display matrix of a "rotate" tag when it copies the stream.
    {"rotated.mp4",
     {{quiet + halves_source + "-t 1 " + h264 + "{dir}/rotated-source.mp4",
       quiet + "-i {dir}/rotated-source.mp4 -c copy -metadata:s:v:0 rotate=270 {out}"}}},
    // Four corners of four colours: red top left, green top right, blue bottom left, white bottom
    // right; every turn and mirror puts them elsewhere.
    {"quarters.mp4", {{quiet + quarters_source + "-t 1 " + h264 + "{out}"}}},
    // quarters.mp4 at 160x120 with pixels twice as wide as high (shown 320x120), turned a quarter
    // clockwise: shown 120 wide and 320 high.
    {"wide-rotated.mp4",
     {{quiet + "-f lavfi -i color=c=red:size=160x120:rate=25,drawbox=x=80:w=80:h=60:color=lime:t=fill,"
               "drawbox=y=60:w=80:h=60:color=blue:t=fill,drawbox=x=80:y=60:w=80:h=60:color=white:t=fill,"
               "setsar=2/1 -t 1 " +
           h264 + "{dir}/wide-rotated-source.mp4",
       quiet + "-i {dir}/wide-rotated-source.mp4 -c copy -metadata:s:v:0 rotate=270 {out}"}}},
    {"wide.mp4", {{quiet + "-f lavfi -i testsrc2=size=160x120:rate=25 -t 1 -vf setsar=2/1 " + h264 + "{out}"}}},
    // The colour patches in each matrix and range a picture may come in.
    // One flat colour, 1280x720.
    {"flat.mkv",
     {{quiet + "-f lavfi -i color=c=0x00C000:s=1280x720:r=25:d=0.2,format=rgb24 "
               "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -preset veryfast -qp 0 "
               "-colorspace bt709 -color_range tv {out}"}}},
    {"colour-709.mkv", {{patches(1280, 720, "bt709", "tv", "-colorspace bt709 -color_range tv")}}},
    {"colour-601-hd.mkv", {{patches(1280, 720, "bt601", "tv", "-colorspace smpte170m -color_range tv")}}},
    {"colour-709-untagged.mkv", {{patches(1280, 720, "bt709", "tv", "")}}},
    {"colour-601-untagged.mkv", {{patches(640, 480, "bt601", "tv", "")}}},
    {"colour-709-full.mkv", {{patches(1280, 720, "bt709", "pc", "-colorspace bt709 -color_range pc")}}},
    {"colour-yuvj.mkv", {{patches(640, 480, "bt601", "pc", "", "yuvj420p")}}},
    {"colour-2020.mkv", {{patches(1280, 720, "bt2020", "tv", "-colorspace bt2020nc -color_range tv")}}},
    {"colour-240m.mkv", {{patches(1280, 720, "smpte240m", "tv", "-colorspace smpte240m -color_range tv")}}},
    {"colour-fcc.mkv", {{patches(640, 480, "fcc", "tv", "-colorspace fcc -color_range tv")}}},
    // Deeper colour, wider primaries, HDR.
    {"colour-709-10bit.mkv",
     {{patches(1280, 720, "bt709", "tv", "-colorspace bt709 -color_range tv", "yuv420p10le")}}},
    {"colour-wide-10bit.mkv", {{stripes(wide_stripes, 1280, 720, "bt2020", "tv", wide_tags, "yuv420p10le")}}},
    {"colour-wide-8bit.mkv", {{stripes(wide_stripes, 1280, 720, "bt2020", "tv", wide_tags, "yuv420p")}}},
    {"ramp-8bit.mkv", {{ramp("yuv420p", "64+X/64", "128")}}},
    {"ramp-10bit.mkv", {{ramp("yuv420p10le", "256+X/16", "512")}}},
    // PQ with its light levels as x265 writes them: MaxCLL and a mastering display of 4000 cd/m², above
    // the 1000 its brightest stripe holds, so that a peak measured instead would show.
    {"pq-patches.mkv",
     {{substitute_codec(stripes(hdr_stripes, 1280, 720, "bt2020", "tv", pq_tags, "yuv420p10le"),
                        "-c:v libx265 -preset ultrafast -x265-params 'log-level=error:lossless=1:"
                        "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(40000000,1):"
                        "max-cll=4000,400' ")}}},
    {"pq-patches-unlabelled.mkv", {{stripes(hdr_stripes, 1280, 720, "bt2020", "tv", pq_tags, "yuv420p10le")}}},
    {"hlg-patches.mkv", {{stripes(hdr_stripes, 1280, 720, "bt2020", "tv", hlg_tags, "yuv420p10le")}}},
    // 8-bit BT.709 stripes, then the 10-bit BT.2020 ones, then the first at 10 bits, in one stream.
    {"colour-changing.ts",
     {{writing(patches(1280, 720, "bt709", "tv", "-colorspace bt709 -color_range tv -f mpegts"),
               "{dir}/changing-709.ts"),
       writing(stripes(wide_stripes, 1280, 720, "bt2020", "tv", wide_tags + " -f mpegts", "yuv420p10le"),
               "{dir}/changing-wide.ts"),
       writing(patches(1280, 720, "bt709", "tv", "-colorspace bt709 -color_range tv -f mpegts", "yuv420p10le"),
               "{dir}/changing-709-10bit.ts"),
       "printf 'file changing-709.ts\\nfile changing-wide.ts\\nfile changing-709-10bit.ts\\n' > {dir}/changing.txt",
       quiet + "-f concat -i {dir}/changing.txt -c copy {out}"}}},
    // Six seconds of a quiet tone, 34 dB below full scale, with a click of a millisecond each second
    // that would clip once the tone is raised to the loud one's level; then six of a loud one; small pictures alongside. The sound is 32-bit float PCM,
    // so what is decoded is what was made, and quiet-loud.f32 holds those same samples.
    {"quiet-loud.mkv",
     {{quiet + "-f lavfi -i testsrc2=size=64x48:rate=10 -f lavfi -i \"aevalsrc='" + quiet_loud_channel("440") + "|" +
       quiet_loud_channel("550") + "':s=48000:d=12\" -t 12 " + h264 + "-c:a pcm_f32le {out}"}}},
    {"quiet-loud.f32", {{quiet + "-i {dir}/quiet-loud.mkv -map 0:a -c:a pcm_f32le -f f32le {out}"}, {"quiet-loud.mkv"}}},
    {"pq-patches.rgb", tone_mapped("pq-patches.mkv", "")},
    // Its brightest light, 1000 cd/m², as the peak.
    {"pq-patches-unlabelled.rgb", tone_mapped("pq-patches-unlabelled.mkv", ":peak=10")},
    // HLG as on a 1000 cd/m² display, as zimg shows it.
    {"hlg-patches.rgb", tone_mapped("hlg-patches.mkv", ":peak=10")},
    // wide.mp4's shape said by the container alone: Matroska's display size, the stream untouched.
    {"display-size.mkv",
     {{quiet + "-f lavfi -i testsrc2=size=160x120:rate=25 -t 1 " + h264 + "{dir}/display-size-source.mp4",
       quiet + "-i {dir}/display-size-source.mp4 -c copy -aspect 2:1 {out}"}}},
    // A white bar moving right over black, 8 pixels a field: 50 pictures a second woven into 25
    // interlaced frames of two fields each (top first in the MPEG-2 broadcast stream; bottom first in
    // the H.264 and DV files, as camcorders make them), 2 s; DV, 1 s.
    {"interlaced.ts", {{quiet + moving_bar(320, 240, "interleave_top,fieldorder=tff") +
                        "-flags +ilme+ildct -top 1 -c:v mpeg2video -q:v 2 -f mpegts {out}"}}},
    {"interlaced.mkv", {{quiet + moving_bar(320, 240, "interleave_bottom,fieldorder=bff") + "-flags +ilme+ildct -top 0 " +
                         h264 + "-x264opts bff=1 {out}"}}},
    {"interlaced.dv", {{quiet + moving_bar(720, 576, "interleave_bottom,fieldorder=bff", 1) +
                        "-flags +ilme+ildct -top 0 -pix_fmt yuv420p -c:v dvvideo -f dv {out}"}}},
    // The same bar at 25 whole pictures a second.
    {"progressive-bar.mkv", {{quiet + moving_bar(320, 240, "", 2, 25) + h264 + "{out}"}}},
    {"av.m3u8",
     {{quiet + "-i {dir}/av.mp4 -c copy -f hls -hls_time 1 -hls_playlist_type vod "
               "-hls_segment_filename {dir}/av-hls-%d.ts {out}"},
      {"av.mp4"}}},
    // Two sound tracks (440 Hz "Low" in English, 880 Hz "High" in German) and an English SubRip track
    // flagged default: "First line" from 1 s to 2 s, "Second <i>line</i>" from 2.5 s to 3 s.
    {"tracks.mkv",
     {{"printf '1\\n00:00:01,000 --> 00:00:02,000\\nFirst line\\n\\n2\\n00:00:02,500 --> 00:00:03,000\\n"
       "Second <i>line</i>\\n' > {dir}/tracks-source.srt",
       quiet +
           "-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
           "-f lavfi -i sine=frequency=880:sample_rate=48000 -i {dir}/tracks-source.srt -t 4 "
           "-map 0:v -map 1:a -map 2:a -map 3:s " +
           h264 +
           "-c:a aac -ac 2 -c:s srt "
           "-metadata:s:a:0 language=eng -metadata:s:a:0 title=Low -metadata:s:a:1 language=deu "
           "-metadata:s:a:1 title=High -metadata:s:s:0 language=eng -disposition:a:0 default "
           "-disposition:a:1 0 -disposition:s:0 default -default_mode passthrough {out}"}}},
    // One subtitle track beside the sound, flagged neither default nor forced, and flagged forced only.
    {"subtitle-plain.mkv",
     {{"printf '1\\n00:00:00,500 --> 00:00:01,500\\nPlain\\n' > {dir}/plain.srt",
       quiet + tone48k +
           "-i {dir}/plain.srt -t 2 -map 0:a -map 1:s -c:a flac -c:s srt -disposition:s:0 0 "
           "-default_mode passthrough {out}"}}},
    {"subtitle-forced.mkv",
     {{"printf '1\\n00:00:00,500 --> 00:00:01,500\\nForced\\n' > {dir}/forced.srt",
       quiet + tone48k +
           "-i {dir}/forced.srt -t 2 -map 0:a -map 1:s -c:a flac -c:s srt -disposition:s:0 forced "
           "-default_mode passthrough {out}"}}},
    // Sound with a cover of a known colour and shape attached, and tagged: FLAC with a JPEG (red,
    // 300x200), MP3 with a PNG (green, 200x300), M4A with a JPEG (blue, 240x240).
    {"cover.flac",
     {{cover_clip("0xC00000", "300x200", "mjpeg", "-c:a flac", "Cover Song", "Ada Artist", "Red Album")}}},
    {"cover.mp3",
     {{cover_clip("0x00C000", "200x300", "png", "-c:a libmp3lame -id3v2_version 3", "", "Mp Three", "Green Album")}}},
    {"cover.m4a", {{cover_clip("0x0000C0", "240x240", "mjpeg", "-c:a aac", "", "Em Four", "Blue Album")}}},
    // Moving pictures with a cover attached: the pictures play, not the cover.
    {"video-cover.mp4",
     {{quiet + "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i color=c=0xC00000:size=64x64 " + tone48k +
       "-t 1 -map 0:v -map 1:v -map 2:a -frames:v:1 1 -c:v:0 libx264 -preset veryfast -pix_fmt yuv420p "
       "-c:v:1 mjpeg -disposition:v:1 attached_pic -c:a aac {out}"}}},
    // Tagged, with no cover, in a folder of its own (a cover beside it would count).
    {"tags/tags.flac",
     {{"mkdir -p {dir}/tags", quiet + tone44k +
                                  "-t 1 -c:a flac -metadata artist=\"Tag Artist\" "
                                  "-metadata album=\"Tag Album\" {out}"}}},
    // A plain FLAC with a picture file beside it, named as some players write it (yellow, 160x90).
    {"beside/plain.flac",
     {{"mkdir -p {dir}/beside", quiet + tone44k + "-t 1 -c:a flac {out}",
       quiet + "-f lavfi -i color=c=0xC0C000:size=160x90 -frames:v 1 {dir}/beside/Cover.JPG"}}},
    // Picture files beside a FLAC that are no covers: a pipe named cover.jpg (reading it would wait
    // for ever), a folder.png of text, and a front.jpg of 5000x4000 pixels (20 MP, past what a cover may be).
    {"no-cover/plain.flac",
     {{"mkdir -p {dir}/no-cover", quiet + tone44k + "-t 1 -c:a flac {out}", "mkfifo {dir}/no-cover/cover.jpg",
       "printf 'not a picture' > {dir}/no-cover/folder.png",
       quiet + "-f lavfi -i color=c=gray:size=5000x4000 -frames:v 1 {dir}/no-cover/front.jpg"}}},
    // Ten seconds of a 440 Hz tone.
    {"tone10.flac", {{quiet + "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 -c:a flac {out}"}}},
    // Three chapters over three seconds of sound (chapters.txt): "Opening" from 0, an untitled one
    // from 1 s, "The Bridge — Über" from 2.5 s. MP4's muxer leaves the untitled one out.
    {"chapters.mkv",
     {{quiet + tone48k + "-i {dir}/chapters.txt -t 3 -map 0 -map_metadata 1 -map_chapters 1 -c:a aac {out}"},
      {"chapters.txt"}}},
    {"chapters.mp4",
     {{quiet + tone48k + "-i {dir}/chapters.txt -t 3 -map 0 -map_metadata 1 -map_chapters 1 -c:a aac {out}"},
      {"chapters.txt"}}},
    // Ogg keeps them as CHAPTERxx comments (ffmpeg's Ogg muxer does not write an ffmetadata file's).
    {"chapters.ogg",
     {{quiet + tone48k +
       "-t 3 -c:a libvorbis -metadata:s:a CHAPTER01=00:00:00.000 -metadata:s:a CHAPTER01NAME=Opening "
       "-metadata:s:a CHAPTER02=00:00:01.000 -metadata:s:a CHAPTER03=00:00:02.500 "
       "-metadata:s:a \"CHAPTER03NAME=The Bridge \u2014 \u00dcber\" {out}"}}},
    // Ten seconds with a chapter every five milliseconds (many-chapters.txt).
    {"many-chapters.mkv",
     {{quiet + "-f lavfi -i sine=frequency=440:sample_rate=8000 -i {dir}/many-chapters.txt -t 10 -map 0 "
               "-map_metadata 1 -map_chapters 1 -c:a pcm_s16le {out}"},
      {"many-chapters.txt"}}},
    {"subtitles.mkv",
     {{"printf '1\\n00:00:00,000 --> 00:00:01,000\\nQuillmark\\n' > {dir}/subtitles.srt",
       quiet + "-i {dir}/subtitles.srt -c:s srt {out}"}}},
};

std::string substitute(std::string text, std::string const& key, std::string const& value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

void write_file(fs::path const& file, std::string const& bytes) {
    std::ofstream out{file, std::ios::binary};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error{"cannot write " + file.string()};
}

std::string read_file(fs::path const& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// The folder and the clips made so far; one per test binary.
class clip_environment : public ::testing::Environment {
public:
    void SetUp() override { ensure_folder(); }
    void TearDown() override {
        std::lock_guard lock{mutex_};
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
            folder_.clear();
        }
        made_.clear();
    }

    fs::path ensure_folder() {
        std::lock_guard lock{mutex_};
        if (folder_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "quillmark-clips-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) throw std::runtime_error{"cannot make a temporary folder"};
            folder_ = pattern;
        }
        return folder_;
    }

    fs::path clip(std::string const& name) {
        fs::path dir = ensure_folder();
        std::lock_guard lock{mutex_};
        fs::path out = dir / name;
        if (made_.count(name)) return out;
        make(dir, name, out);
        made_.insert(name);
        return out;
    }

private:
    void make(fs::path const& dir, std::string const& name, fs::path const& out) {
        if (name == "empty.bin") return write_file(out, "");
        if (name == "text.txt")
            return write_file(out, "These are the notes for the Quillmark tests.\nThey are not media.\n");
        if (name == "random.bin") {
            std::mt19937 bytes{20240917};
            std::string noise(64 * 1024, '\0');
            for (char& c : noise) c = static_cast<char>(bytes() & 0xFF);
            return write_file(out, noise);
        }
        if (name == "chapters.txt")
            return write_file(out, ";FFMETADATA1\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2500\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=3000\ntitle=The Bridge \u2014 \u00dcber\n");
        if (name == "many-chapters.txt") {
            std::string text = ";FFMETADATA1\n";
            for (int i = 0; i < 2000; ++i)
                text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(i * 5) + "\nEND=" +
                        std::to_string(i * 5 + 5) + "\ntitle=Section " + std::to_string(i) + "\n";
            return write_file(out, text);
        }
        if (name == "truncated.mp4") {
            std::string whole = read_file(clip_unlocked(dir, "av.mp4"));
            return write_file(out, whole.substr(0, whole.size() * 6 / 10));
        }
        // Its header announces thirty-five seconds; the bytes of about three are there.
        if (name == "cut-short.mp4") {
            std::string whole = read_file(clip_unlocked(dir, "long.mp4"));
            return write_file(out, whole.substr(0, whole.size() / 10));
        }
        // cover.mp3 with its picture's bytes after the PNG signature overwritten: a cover that does not decode.
        if (name == "broken-cover.mp3") {
            std::string whole = read_file(clip_unlocked(dir, "cover.mp3"));
            std::size_t picture = whole.find("\x89PNG\r\n\x1a\n");
            if (picture == std::string::npos) throw std::runtime_error{"cover.mp3 holds no PNG"};
            for (std::size_t i = picture + 8; i < std::min(whole.size(), picture + 200); ++i) whole[i] = 'Z';
            return write_file(out, whole);
        }
        auto found = recipes.find(name);
        if (found == recipes.end()) throw std::invalid_argument{"no recipe for the clip " + name};
        for (std::string const& needed : found->second.needs) clip_unlocked(dir, needed);
        for (std::string const& command : found->second.commands) {
            std::string line = substitute(substitute(command, "{out}", out.string()), "{dir}", dir.string());
            std::string log = name + ".log";
            std::replace(log.begin(), log.end(), '/', '-');  // clips in folders log beside the others
            fs::path errors = dir / log;
            int status = std::system((line + " 2>" + errors.string()).c_str());
            if (status != 0)
                throw std::runtime_error{"ffmpeg could not make " + name + ": " + read_file(errors) + "(" + line + ")"};
        }
    }

    // For clips made from other clips, while the lock is held.
    fs::path clip_unlocked(fs::path const& dir, std::string const& name) {
        fs::path out = dir / name;
        if (!made_.count(name)) {
            make(dir, name, out);
            made_.insert(name);
        }
        return out;
    }

    std::mutex mutex_;
    fs::path folder_;
    std::set<std::string> made_;
};

clip_environment* const environment =
    static_cast<clip_environment*>(::testing::AddGlobalTestEnvironment(new clip_environment));

}  // namespace

fs::path path(std::string const& name) { return environment->clip(name); }

fs::path folder() { return environment->ensure_folder(); }

}  // namespace clips
