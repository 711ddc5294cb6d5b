// The desktop in the user's language: under a German locale the pane speaks German.
#include "player_window.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "clips.h"

namespace e2e {
namespace {

// A German UTF-8 locale made from the system's locale sources into the clip folder, as a machine
// with only C.UTF-8 has no other; empty when localedef cannot make it.
std::filesystem::path const& german_locales() {
    static std::filesystem::path const made = [] {
        auto folder = clip_folder() / "locales";
        std::filesystem::create_directories(folder);
        std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 ? folder : std::filesystem::path{};
    }();
    return made;
}

class GermanWindow : public PlayerWindow {
protected:
    GermanWindow() { audio_only = "Nur Ton"; }
    void SetUp() override {
        ASSERT_FALSE(german_locales().empty()) << "localedef could not make de_DE.UTF-8 (the locales package?)";
        PlayerWindow::SetUp();
    }
    std::map<std::string, std::string> player_environment() const override {
        return {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LOCPATH", german_locales().string()}};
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

}  // namespace
}  // namespace e2e
