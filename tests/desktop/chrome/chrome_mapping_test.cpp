#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/chrome/address_suggestions.h"
#include "platform/desktop/chrome/key_mapping.h"
#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/chrome/player_keys.h"
#include "platform/desktop/chrome/player_menu.h"
#include "platform/desktop/chrome/shortcuts_window.h"
#include "platform/desktop/chrome/track_labels.h"
#include "platform/foundation/translation.h"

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
// The keys a user presses, as GDK reports them, and the command each is: letters by their case
// where the capital has a command of its own (J), else as the small letter (caps lock gives F alone),
// ? whether or not Shift is reported with it, the keypad as the main keys, Ctrl making others.
TEST(DesktopPlayerKeys, PressesMapToTheirCommands) {
    using platform::desktop::player_command;
    using platform::desktop::player_command_for;
    struct press {
        guint keyval;
        GdkModifierType state;
        std::optional<player_command> command;
    };
    auto const none = GdkModifierType{};
    press const presses[] = {
        {GDK_KEY_space, none, player_command::play_pause},
        {GDK_KEY_KP_Space, none, player_command::play_pause},
        {GDK_KEY_k, none, player_command::play_pause},
        {GDK_KEY_KP_Left, none, player_command::seek_back},
        {GDK_KEY_Right, none, player_command::seek_forward},
        {GDK_KEY_Page_Down, none, player_command::next_chapter},
        {GDK_KEY_KP_Page_Up, none, player_command::previous_chapter},
        {GDK_KEY_Page_Up, GDK_CONTROL_MASK, std::nullopt},
        {GDK_KEY_q, none, player_command::quit},
        {GDK_KEY_q, GDK_CONTROL_MASK, player_command::quit},
        {GDK_KEY_w, GDK_CONTROL_MASK, player_command::close_window},
        {GDK_KEY_w, none, std::nullopt},
        {GDK_KEY_o, GDK_CONTROL_MASK, player_command::open_file},
        {GDK_KEY_o, none, std::nullopt},
        {GDK_KEY_l, GDK_CONTROL_MASK, player_command::open_address},
        {GDK_KEY_v, GDK_CONTROL_MASK, player_command::paste_address},
        {GDK_KEY_v, none, player_command::toggle_subtitles},
        {GDK_KEY_V, GDK_SHIFT_MASK, player_command::toggle_subtitles},
        {GDK_KEY_j, none, player_command::next_subtitles},
        {GDK_KEY_J, GDK_SHIFT_MASK, player_command::previous_subtitles},
        {GDK_KEY_j, GDK_CONTROL_MASK, std::nullopt},
        {GDK_KEY_numbersign, GDK_SHIFT_MASK, player_command::next_audio},
        {GDK_KEY_F1, none, player_command::shortcuts},
        {GDK_KEY_question, GDK_SHIFT_MASK, player_command::shortcuts},
        {GDK_KEY_question, none, player_command::shortcuts},
        {GDK_KEY_question, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), player_command::shortcuts},
        {GDK_KEY_F, GDK_SHIFT_MASK, player_command::full_screen},
        {GDK_KEY_K, GDK_SHIFT_MASK, player_command::play_pause},
        {GDK_KEY_F, none, player_command::full_screen},
        {GDK_KEY_f, none, player_command::full_screen},
        {GDK_KEY_F11, none, player_command::full_screen},
        {GDK_KEY_Escape, none, player_command::leave},
        {GDK_KEY_Escape, GDK_CONTROL_MASK, std::nullopt},
        // x was free until it took the subtitles later, as mpv's x does.
        {GDK_KEY_x, none, player_command::subtitles_later},
        {GDK_KEY_z, none, player_command::subtitles_earlier},
        {GDK_KEY_Z, GDK_SHIFT_MASK, player_command::subtitles_later},
        {GDK_KEY_z, GDK_CONTROL_MASK, std::nullopt},
        // The plus key as a US layout reports it (Shift held), unshifted, and on the keypad.
        {GDK_KEY_plus, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), player_command::sound_later},
        {GDK_KEY_equal, GDK_CONTROL_MASK, player_command::sound_later},
        {GDK_KEY_KP_Add, GDK_CONTROL_MASK, player_command::sound_later},
        {GDK_KEY_plus, none, std::nullopt},
        {GDK_KEY_minus, GDK_CONTROL_MASK, player_command::sound_earlier},
        {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, player_command::sound_earlier},
        {GDK_KEY_minus, none, std::nullopt},
        {GDK_KEY_0, GDK_CONTROL_MASK, player_command::reset_sync},
        {GDK_KEY_KP_0, GDK_CONTROL_MASK, player_command::reset_sync},
        {GDK_KEY_0, none, std::nullopt},
        {GDK_KEY_greater, GDK_SHIFT_MASK, player_command::next_entry},
        {GDK_KEY_greater, none, player_command::next_entry},
        {GDK_KEY_less, none, player_command::previous_entry},
        {GDK_KEY_less, GDK_SHIFT_MASK, player_command::previous_entry},
        {GDK_KEY_L, GDK_SHIFT_MASK, player_command::repeat_this},
        {GDK_KEY_l, none, std::nullopt},
    };
    for (auto const& [keyval, state, command] : presses)
        EXPECT_EQ(player_command_for(keyval, state), command) << gdk_keyval_name(keyval) << " with state " << state;
}

// Every key in the list parses as an accelerator, maps back to its own command (no earlier entry
// takes it), and the shortcuts window lists it under its title.
TEST(DesktopPlayerKeys, EveryKeyIsItsOwnAndListedInTheShortcutsWindow) {
    using namespace platform::desktop;
    std::string const markup = shortcuts_markup();
    for (auto const& key : player_keys()) {
        std::string accelerators = key.accelerators;
        for (std::size_t start = 0; start < accelerators.size();) {
            std::size_t end = std::min(accelerators.find(' ', start), accelerators.size());
            std::string one = accelerators.substr(start, end - start);
            guint keyval = 0;
            GdkModifierType modifiers{};
            ASSERT_TRUE(gtk_accelerator_parse(one.c_str(), &keyval, &modifiers)) << one;
            EXPECT_EQ(player_command_for(keyval, modifiers), key.command) << one;
            start = end + 1;
        }
        char* accelerator = g_markup_escape_text(key.accelerators, -1);
        EXPECT_NE(markup.find(std::string{">"} + accelerator + "<"), std::string::npos) << key.title;
        g_free(accelerator);
        EXPECT_NE(markup.find(key.title), std::string::npos) << key.title;
    }
}

// The right-click menu holds each command the list gives a place in a menu, once, in the list's
// order, activating its window action and showing its first key.
TEST(DesktopPlayerKeys, TheMenuHoldsEachCommandWithItsKey) {
    using namespace platform::desktop;
    std::vector<std::string> wanted, shown;
    for (auto const& key : player_keys()) {
        std::string accelerators = key.accelerators;
        if (key.in_menu)
            wanted.push_back(std::string{"win."} + key.action + " " + accelerators.substr(0, accelerators.find(' ')));
    }
    // Then the repeat modes, each choosing its mode by name.
    for (char const* mode : {"off", "this", "all"}) wanted.push_back(std::string{"win.repeat "} + mode);
    auto menu = player_menu();
    GMenuModel* model = G_MENU_MODEL(menu.get());
    for (int section = 0; section < g_menu_model_get_n_items(model); ++section) {
        GMenuModel* items = g_menu_model_get_item_link(model, section, G_MENU_LINK_SECTION);
        ASSERT_NE(items, nullptr) << "the menu's items are in sections";
        for (int item = 0; item < g_menu_model_get_n_items(items); ++item) {
            char* action = nullptr;
            char* accel = nullptr;
            g_menu_model_get_item_attribute(items, item, G_MENU_ATTRIBUTE_ACTION, "s", &action);
            g_menu_model_get_item_attribute(items, item, "accel", "s", &accel);
            if (!accel) g_menu_model_get_item_attribute(items, item, G_MENU_ATTRIBUTE_TARGET, "s", &accel);
            shown.push_back(std::string{action ? action : "?"} + " " + (accel ? accel : "?"));
            g_free(action);
            g_free(accel);
        }
        g_object_unref(items);
    }
    EXPECT_EQ(shown, wanted);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "win.open-file <Control>o"), shown.end());
}

// In a right-to-left language the bar is mirrored, and the arrows with it: Right, toward the played
// part, goes back and Left goes forward, the keypad's too; the menu and the shortcuts window say so,
// and the volume keys stay. Back in a left-to-right window Left goes back again.
TEST(DesktopPlayerKeys, LeftAndRightTradePlacesInARightToLeftWindow) {
    using namespace platform::desktop;
    struct press {
        guint keyval;
        player_command left_to_right, right_to_left;
    };
    press const presses[] = {
        {GDK_KEY_Left, player_command::seek_back, player_command::seek_forward},
        {GDK_KEY_KP_Left, player_command::seek_back, player_command::seek_forward},
        {GDK_KEY_Right, player_command::seek_forward, player_command::seek_back},
        {GDK_KEY_KP_Right, player_command::seek_forward, player_command::seek_back},
        {GDK_KEY_Up, player_command::volume_up, player_command::volume_up},
        {GDK_KEY_Down, player_command::volume_down, player_command::volume_down},
    };
    // The accelerator the menu shows for an action.
    auto menu_key = [](std::string const& wanted) {
        auto menu = player_menu();
        GMenuModel* model = G_MENU_MODEL(menu.get());
        std::string found;
        for (int section = 0; section < g_menu_model_get_n_items(model); ++section) {
            GMenuModel* items = g_menu_model_get_item_link(model, section, G_MENU_LINK_SECTION);
            for (int item = 0; items && item < g_menu_model_get_n_items(items); ++item) {
                char* action = nullptr;
                char* accel = nullptr;
                g_menu_model_get_item_attribute(items, item, G_MENU_ATTRIBUTE_ACTION, "s", &action);
                g_menu_model_get_item_attribute(items, item, "accel", "s", &accel);
                if (action && accel && wanted == action) found = accel;
                g_free(action);
                g_free(accel);
            }
            if (items) g_object_unref(items);
        }
        return found;
    };
    // What the shortcuts window lists right after a title: its accelerators.
    auto shortcut_of = [](char const* title) {
        std::string markup = shortcuts_markup();
        std::string const accelerator = "<property name=\"accelerator\">";
        auto at = markup.find(accelerator, markup.find(std::string{">"} + title + "<"));
        if (at == std::string::npos) return std::string{};
        at += accelerator.size();
        return markup.substr(at, markup.find('<', at) - at);
    };
    struct direction_kept {
        GtkTextDirection before = gtk_widget_get_default_direction();
        ~direction_kept() { gtk_widget_set_default_direction(before); }
    } kept;
    for (auto direction : {GTK_TEXT_DIR_RTL, GTK_TEXT_DIR_LTR}) {
        gtk_widget_set_default_direction(direction);
        bool rtl = direction == GTK_TEXT_DIR_RTL;
        for (auto const& [keyval, left_to_right, right_to_left] : presses)
            EXPECT_EQ(player_command_for(keyval, GdkModifierType{}), rtl ? right_to_left : left_to_right)
                << gdk_keyval_name(keyval) << (rtl ? " right to left" : " left to right");
        EXPECT_EQ(menu_key("win.seek-back"), rtl ? "Right" : "Left");
        EXPECT_EQ(menu_key("win.seek-forward"), rtl ? "Left" : "Right");
        EXPECT_EQ(menu_key("win.volume-up"), "Up");
        EXPECT_EQ(shortcut_of("Back 5 seconds"), rtl ? "Right" : "Left");
        EXPECT_EQ(shortcut_of("Forward 5 seconds"), rtl ? "Left" : "Right");
    }
}

// A speed alone on a label of a right-to-left window, and in a sentence there, reads "0.5×" as Pango
// lays it out: the sign right of the figures, where without the isolate it went to their left. In a
// left-to-right window the texts are as they were.
TEST(DesktopIsolation, ASpeedReadsLeftToRightInARightToLeftWindow) {
    using namespace platform::desktop;
    using platform::foundation::isolated;
    using platform::foundation::set_right_to_left;
    using platform::foundation::translated_with;
    struct direction_kept {
        ~direction_kept() { set_right_to_left(false); }
    } kept;
    // Where the first "×" and the first "0" of the text land on a line laid out right to left.
    auto sign_right_of_figures = [](std::string const& text) {
        PangoFontMap* fonts = pango_cairo_font_map_get_default();
        PangoContext* context = pango_font_map_create_context(fonts);
        pango_context_set_base_dir(context, PANGO_DIRECTION_RTL);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_auto_dir(layout, TRUE);
        pango_layout_set_text(layout, text.c_str(), -1);
        PangoRectangle sign{}, figure{};
        pango_layout_index_to_pos(layout, static_cast<int>(text.find("\u00D7")), &sign);
        pango_layout_index_to_pos(layout, static_cast<int>(text.find('0')), &figure);
        g_object_unref(layout);
        g_object_unref(context);
        return sign.x > figure.x;
    };
    ASSERT_FALSE(sign_right_of_figures(speed_text(0.5))) << "a right-to-left line no longer moves the sign";
    set_right_to_left(true);
    EXPECT_TRUE(sign_right_of_figures(isolated(speed_text(0.5))));
    EXPECT_TRUE(sign_right_of_figures("\u05DE\u05D4\u05D9\u05E8\u05D5\u05EA: " + isolated(speed_text(0.5))));
    EXPECT_EQ(translated_with("Speed: %s", {speed_text(2)}), "Speed: " + isolated("2\u00D7"));
    set_right_to_left(false);
    EXPECT_EQ(isolated(speed_text(0.5)), "0.5\u00D7");
    EXPECT_EQ(translated_with("Speed: %s", {speed_text(2)}), "Speed: 2\u00D7");
}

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

// The aspect ratios go round from the media's own; each is named as it is chosen, and a ratio the
// list does not have counts as the media's own.
TEST(DesktopPictureAspect, GoesRoundTheListAndIsNamed) {
    struct Case {
        double ratio;
        std::size_t index;
        char const* text;
    };
    for (auto const& [ratio, index, text] : std::vector<Case>{{0, 0, "Aspect ratio: Original"},
                                                              {16.0 / 9, 1, "Aspect ratio: 16:9"},
                                                              {4.0 / 3, 2, "Aspect ratio: 4:3"},
                                                              {2.35, 3, "Aspect ratio: 2.35:1"},
                                                              {1.5, 0, "Aspect ratio: Original"}}) {
        EXPECT_EQ(desktop::aspect_index(ratio), index) << ratio;
        EXPECT_EQ(desktop::aspect_text(ratio), text) << ratio;
    }
    EXPECT_EQ(desktop::fill_text(true), "Fill the window: on");
    EXPECT_EQ(desktop::fill_text(false), "Fill the window: off");
    EXPECT_EQ(desktop::loudness_text(true), "Even out loudness: on");
    EXPECT_EQ(desktop::loudness_text(false), "Even out loudness: off");
}

// Without video there is no picture to shape: nothing changes and nothing is said.
TEST(DesktopPictureAspect, WithoutVideoNothingChanges) {
    auto element = foundation::make<media::MediaElement>();
    EXPECT_EQ(desktop::next_aspect(*element), "");
    EXPECT_EQ(desktop::toggle_fill(*element), "");
    EXPECT_EQ(element->PictureAspect(), 0);
    EXPECT_FALSE(element->FillsArea());
    // Sound can be evened out with no video.
    EXPECT_EQ(desktop::toggle_loudness(*element), "Even out loudness: on");
    EXPECT_TRUE(element->EvensLoudness());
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

// A chapter is numbered from one, and named by its title where it has one.
TEST(DesktopChapterLabels, NumberTheChapterAndNameItByItsTitle) {
    using platform::foundation::hstring;
    using platform::media::ChapterInfo;
    EXPECT_EQ(platform::desktop::chapter_label(ChapterInfo{0, 1, hstring{u"The Bridge"}}, 1), "Chapter 2: The Bridge");
    EXPECT_EQ(platform::desktop::chapter_label(ChapterInfo{0, 1, hstring{}}, 0), "Chapter 1");
}
