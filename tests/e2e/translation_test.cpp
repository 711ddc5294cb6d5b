// The desktop in the user's language: under a German locale the window speaks German, playing,
// with its menus and dialogs open.
#include "player_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "clips.h"
#include "made_locale.h"

namespace e2e {
namespace {

class GermanWindow : public PlayerWindow {
protected:
    GermanWindow() { audio_only = "Nur Ton"; }
    void SetUp() override {
        ASSERT_FALSE(made_locale("de_DE").empty()) << "localedef could not make de_DE.UTF-8 (the locales package?)";
        PlayerWindow::SetUp();
    }
    std::map<std::string, std::string> player_environment() const override {
        return {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LOCPATH", made_locale("de_DE").string()}};
    }
};

TEST_F(GermanWindow, ThePaneAndTheEmptyAreaSpeakGerman) {
    for (char const* german : {"Geringe Latenz", "Nur Ton", "Datei öffnen", "Ein Dateipfad oder eine Stream-Adresse",
                               "Öffnen Sie eine Datei oder geben Sie eine Adresse ein", "Adresse eingeben",
                               "Seitenleiste zeigen oder verbergen"})
        EXPECT_TRUE(find_text(german)) << "no \"" << german << "\" in the window";
    for (char const* english : {"Low latency", "Audio only", "Open file", "A file path or stream address",
                                "Open a file or type an address", "Type an address", "Show or hide the pane"})
        EXPECT_FALSE(find_text(english)) << "\"" << english << "\" is still English";
}

// The English texts the catalogue gives another German text, as patterns: a value ("%s") stands
// for any text. A text of one word must be the whole of what is shown; a longer one may sit inside it
// (a dialog's sentence before its detail).
struct english_text {
    std::string text;
    std::regex pattern;
};

std::vector<english_text> const& english_with_german() {
    static std::vector<english_text> const texts = [] {
        std::vector<english_text> read;
        std::string command = "python3 '" + std::string{E2E_SOURCE_DIR} + "/../../po/check-catalogues' --english de";
        std::unique_ptr<FILE, int (*)(FILE*)> out{popen(command.c_str(), "r"), pclose};
        if (!out) return read;
        std::string all;
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, out.get())) > 0;) all.append(chunk, got);
        std::istringstream lines{all};
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            std::string pattern;
            for (std::size_t at = 0; at < line.size(); ++at) {
                if (line.compare(at, 2, "%s") == 0) {
                    pattern += ".+";
                    ++at;
                } else if (std::string{"\\^$.|?*+()[]{}"}.find(line[at]) != std::string::npos) {
                    pattern += std::string{"\\"} + line[at];
                } else {
                    pattern += line[at];
                }
            }
            bool one_word = line.find(' ') == std::string::npos;
            read.push_back({line, std::regex{one_word ? "^" + pattern + "$" : pattern}});
        }
        return read;
    }();
    return texts;
}

class GermanPlayingWindow : public GermanWindow {
protected:
    // Every name, text and description the window's tree holds now.
    void gather() {
        for (auto const& node : tree())
            for (auto const* shown : {&node.name, &node.text, &node.description})
                if (!shown->empty()) seen.push_back(node.role + ": " + *shown);
    }
    bool shows(std::string const& wanted) const {
        auto nodes = tree();
        return std::any_of(nodes.begin(), nodes.end(), [&](auto const& node) {
            return node.name.find(wanted) != std::string::npos || node.text.find(wanted) != std::string::npos ||
                   node.description.find(wanted) != std::string::npos;
        });
    }
    std::vector<std::string> seen;
};

TEST_F(GermanPlayingWindow, PlayingWithItsMenusAndADialogOpenTheWindowShowsNoEnglish) {
    ASSERT_GT(english_with_german().size(), 100u) << "the German catalogue's texts could not be read";
    ASSERT_FALSE(tracks_clip().empty()) << "the clip could not be made";
    type(tracks_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    // Playing, with the seek bar's reading and the bar's names in German.
    ASSERT_TRUE(eventually([&] { return shows(" von 0:14"); })) << "the seek bar's reading is not German";
    // The next sound track says its name, its language and its format.
    key("numbersign");
    ASSERT_TRUE(eventually([&] { return shows("Ton: High (Deutsch"); })) << "the track's message is not German";
    gather();
    // Numbers as German writes them: a decimal comma.
    key("bracketright");
    ASSERT_TRUE(eventually([&] { return shows("Tempo: 1,25\u00D7"); })) << "the speed is not written the German way";
    gather();
    // The sound and subtitle delays in German words and numbers.
    key("ctrl+plus ctrl+plus ctrl+plus");
    ASSERT_TRUE(eventually([&] { return shows("Ton 0,3 s später als das Bild"); })) << "the sound delay is not German";
    gather();
    key("z z");
    ASSERT_TRUE(eventually([&] { return shows("Untertitel 0,2 s früher"); })) << "the subtitle delay is not German";
    gather();

    auto menu = find_text("Spuren und Tempo");
    ASSERT_TRUE(menu) << "the bar has no German tracks menu";
    click(*menu);
    ASSERT_TRUE(eventually([&] {
        return shows("Zeilensprung entfernen") && shows("Englisch") && shows("0,75\u00D7") &&
               shows("Ton 0,3 s später als das Bild") && shows("Ton 0,1 s früher abspielen");
    }))
        << "the tracks menu did not open in German";
    gather();
    key("Escape");

    auto media = find_text("Medien");
    ASSERT_TRUE(media) << "no media area";
    desktop->run("xdotool mousemove " + std::to_string(media->x + media->width / 2) + " " +
                 std::to_string(media->y + media->height / 3) + " click 3");
    ASSERT_TRUE(eventually([&] { return shows("Abspielen oder pausieren") && shows("Beenden"); }))
        << "the picture's menu did not open in German";
    gather();
    key("Escape");
    ASSERT_TRUE(eventually([&] { return !shows("Abspielen oder pausieren"); })) << "the menu stayed open";

    key("F1");
    ASSERT_TRUE(eventually([&] { return shows("5 Sekunden zurück") && shows("Nächste Tonspur"); }))
        << "the shortcuts window did not show in German";
    gather();
    key("Escape");
    ASSERT_TRUE(eventually([&] { return !shows("5 Sekunden zurück"); })) << "the shortcuts window stayed up";

    // A file that is not media: the dialog's sentence comes from the component, its detail from libav.
    auto garbage = clip_folder() / "kein-medium.mp4";
    std::ofstream{garbage} << "Das ist kein Medium, nur Text.\n";
    key("ctrl+l");
    ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); }))
        << "Ctrl+L did not put the focus in the address box";
    key("ctrl+a");  // the address of the clip is still in the box
    type(garbage.string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return dialog_showing() && shows("ist keine Mediendatei"); }))
        << "the dialog is not German";
    gather();

    std::vector<std::string> english;
    for (auto const& shown : seen)
        for (auto const& text : english_with_german())
            if (std::regex_search(shown.substr(shown.find(": ") + 2), text.pattern))
                english.push_back(shown + "  (\"" + text.text + "\")");
    std::sort(english.begin(), english.end());
    english.erase(std::unique(english.begin(), english.end()), english.end());
    EXPECT_TRUE(english.empty()) << "English in the German window: " << ::testing::PrintToString(english);
}

}  // namespace
}  // namespace e2e
