#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/chrome/address_suggestions.h"
#include "platform/desktop/chrome/key_mapping.h"
#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/chrome/track_labels.h"

namespace {

using namespace platform;
using xaml::VirtualKey;

// What the address box offers as the user types: the addresses entered before that start with the
// text, then those that hold it, newest first each, without case, and not the text itself alone.
TEST(DesktopAddressSuggestions, OfferWhatWasEnteredBeforeThatMatches) {
    using platform::desktop::matching_addresses;
    std::vector<std::string> const recent{"https://example.com/live.m3u8", "/srv/films/Holiday.mp4",
                                          "https://radio.example.org/stream", "/srv/films/holiday-2.mp4"};
    using list = std::vector<std::string>;
    EXPECT_EQ(matching_addresses(recent, "https://"),
              (list{"https://example.com/live.m3u8", "https://radio.example.org/stream"}));
    EXPECT_EQ(matching_addresses(recent, "/srv/films/hol"),
              (list{"/srv/films/Holiday.mp4", "/srv/films/holiday-2.mp4"}));
    EXPECT_EQ(matching_addresses(recent, "example"),
              (list{"https://example.com/live.m3u8", "https://radio.example.org/stream"}));
    EXPECT_EQ(matching_addresses(recent, "/srv/films/holiday.mp4"), list{}) << "the text itself is no suggestion";
    EXPECT_EQ(matching_addresses(recent, ""), list{});
    EXPECT_EQ(matching_addresses(recent, "nothing like it"), list{});
}

TEST(DesktopKeys, GdkKeyValuesMapToVirtualKeys) {
    struct Case {
        guint keyval;
        VirtualKey key;
    };
    for (auto const& [keyval, key] : std::vector<Case>{
             {GDK_KEY_Return, VirtualKey::Enter},
             {GDK_KEY_KP_Enter, VirtualKey::Enter},
             {GDK_KEY_space, VirtualKey::Space},
             {GDK_KEY_Escape, VirtualKey::Escape},
             {GDK_KEY_a, VirtualKey::A},
             {GDK_KEY_A, VirtualKey::A},
             {GDK_KEY_f, VirtualKey::F},
             {GDK_KEY_m, VirtualKey::M},
             {GDK_KEY_Left, VirtualKey::Left},
             {GDK_KEY_F11, VirtualKey::F11},
             {GDK_KEY_BackSpace, VirtualKey::Back},
             {GDK_KEY_dead_acute, VirtualKey::None},
         }) {
        EXPECT_EQ(desktop::virtual_key_for(keyval), key) << gdk_keyval_name(keyval);
    }
}

// What d says: the state for media with video, with a word where the video is progressive (which
// it leaves as it is); nothing for sound alone.
TEST(DesktopDeinterlacing, IsToldForVideoOnly) {
    using media::VideoScan;
    auto media = [](bool video, VideoScan scan) {
        media::MediaDescription description;
        description.hasVideo = video;
        description.hasAudio = true;
        description.video.scan = scan;
        return description;
    };
    struct Case {
        bool on;
        media::MediaDescription media;
        char const* text;
    };
    for (auto const& [on, described, text] : std::vector<Case>{
             {true, media(true, VideoScan::Interlaced), "Deinterlacing: on"},
             {false, media(true, VideoScan::Interlaced), "Deinterlacing: off"},
             {true, media(true, VideoScan::Unknown), "Deinterlacing: on"},
             {false, media(true, VideoScan::Progressive), "Deinterlacing: off (the video is progressive)"},
             {true, media(false, VideoScan::Unknown), ""},
         })
        EXPECT_EQ(desktop::deinterlacing_text(on, described), text) << on << " " << static_cast<int>(described.video.scan);
}

TEST(DesktopClock, TimesShowAsMinutesAndSecondsAndHoursFromAnHourOn) {
    struct shown {
        std::int64_t microseconds;
        char const* text;
    };
    for (auto const& [microseconds, text] : {shown{0, "0:00"}, shown{999'999, "0:00"}, shown{59'999'999, "0:59"},
                                             shown{61'000'000, "1:01"}, shown{3'599'000'000, "59:59"},
                                             shown{3'600'000'000, "1:00:00"}, shown{3'725'000'000, "1:02:05"},
                                             shown{-5'000'000, "0:00"}})
        EXPECT_EQ(platform::desktop::clock_text(microseconds), text) << microseconds;
}

}  // namespace

// A track as its menu names it, from whatever its tags say.
TEST(DesktopTrackLabels, NameTheTrackByItsTagsAndItsPlace) {
    using platform::foundation::hstring;
    using platform::media::TrackInfo;
    auto track = [](char16_t const* language, char16_t const* title, char16_t const* format) {
        TrackInfo info;
        info.language = hstring{language};
        info.title = hstring{title};
        info.format = hstring{format};
        return info;
    };
    TrackInfo beside = track(u"", u"movie.srt", u"SubRip");
    beside.isExternal = beside.isForced = true;
    struct labelled {
        TrackInfo track;
        int index;
        char const* label;
    };
    for (auto const& [info, index, label] : std::vector<labelled>{
             {track(u"eng", u"Commentary", u"AAC stereo"), 1, "Commentary (English, AAC stereo)"},
             {track(u"ger", u"", u"SubRip"), 0, "Track 1 (German, SubRip)"},
             {track(u"pt-BR", u"", u""), 2, "Track 3 (Portuguese)"},
             {track(u"tlh", u"", u""), 0, "Track 1 (tlh)"},
             {track(u"", u"", u""), 4, "Track 5"},
             {beside, 0, "movie.srt (SubRip, file, forced)"},
         })
        EXPECT_EQ(platform::desktop::track_label(info, index), label);
    EXPECT_EQ(platform::desktop::speed_text(1), "1\u00D7");
    EXPECT_EQ(platform::desktop::speed_text(0.75), "0.75\u00D7");
}
