// Web pages typed into the address box: the video on a page plays; a page that does not play ends in
// the failure dialog, which offers the page to the web browser. The "browser" is a script that notes
// the address it was given, made the desktop's handler for web addresses through the environment.
#include "player_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/loopback_http_server.h"

namespace e2e {
namespace {

class WebPageWindow : public PlayerWindow {
protected:
    std::filesystem::path site() const { return desktop->folder() / "site"; }
    std::filesystem::path browsed() const { return desktop->folder() / "browsed.txt"; }

    // Runs before the player starts: the pages, and the browser the desktop hands web addresses to.
    std::map<std::string, std::string> player_environment() const override {
        std::filesystem::create_directories(site());
        std::filesystem::copy_file(clip(), site() / "clip.mp4", std::filesystem::copy_options::overwrite_existing);
        std::ofstream{site() / "clip.html"} << "<!DOCTYPE html>\n<html><head><title>Evening walk</title></head>"
                                               "<body><video src=\"clip.mp4\" controls></video></body></html>\n";
        std::filesystem::copy_file(moving_clip(), site() / "second-walk.mp4",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream{site() / "walks.html"} << "<!DOCTYPE html>\n<html><head><title>Two walks</title></head><body>"
                                                "<video src=\"clip.mp4\"></video><video src=\"second-walk.mp4\">"
                                                "</video></body></html>\n";
        std::ofstream{site() / "words.html"} << "<!DOCTYPE html>\n<html><head><title>Words</title></head>"
                                                "<body><p>Nothing to play here.</p></body></html>\n";
        auto data = desktop->folder() / "data";
        auto config = desktop->folder() / "home" / ".config";
        std::filesystem::create_directories(data / "applications");
        std::filesystem::create_directories(config);
        auto browser = desktop->folder() / "browser.sh";
        std::ofstream{browser} << "#!/bin/sh\necho \"$1\" >> \"" << browsed().string() << "\"\n";
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        std::ofstream{data / "applications" / "test-browser.desktop"}
            << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << browser.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n";
        std::ofstream{config / "mimeapps.list"} << "[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n"
                                                   "x-scheme-handler/https=test-browser.desktop\n";
        return {{"XDG_DATA_HOME", data.string()}};
    }

    std::string browsed_text() const {
        std::ifstream in{browsed()};
        return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    }
};

TEST_F(WebPageWindow, APagesAddressPlaysItsVideoUnderThePagesTitle) {
    ASSERT_FALSE(clip().empty()) << "ffmpeg could not make the clip";
    test_support::loopback_http_server server{site()};
    type(server.url("clip.html"));
    key("Return");
    EXPECT_TRUE(eventually([&] { return !pane_showing(); }, 30s)) << "the pane stayed open";
    // yt-dlp names the first video on a page after the page: "Evening walk (1)".
    EXPECT_TRUE(eventually([&] {
        return desktop->run("xdotool getwindowname " + *window_id()).value_or("").starts_with("Evening walk");
    }, 30s)) << "the window is not named after the page";
    EXPECT_FALSE(dialog_showing()) << "no dialog for a page that plays";
}

// A page with two videos is a playlist: the first plays, then the second, as a queue of two.
TEST_F(WebPageWindow, APagesVideosPlayOneAfterTheOther) {
    ASSERT_FALSE(clip().empty() || moving_clip().empty()) << "ffmpeg could not make the clips";
    test_support::loopback_http_server server{site()};
    type(server.url("walks.html"));
    key("Return");
    auto title = [&] { return desktop->run("xdotool getwindowname " + *window_id()).value_or(""); };
    EXPECT_TRUE(eventually([&] { return title().starts_with("Two walks"); }, 30s)) << title();
    // The second is named by its address, as media typed is.
    EXPECT_TRUE(eventually([&] { return title().starts_with("second-walk.mp4"); }, 30s)) << title();
    EXPECT_FALSE(dialog_showing());
}

TEST_F(WebPageWindow, APageThatDoesNotPlayOffersItselfToTheBrowser) {
    test_support::loopback_http_server server{site()};
    std::string const page = server.url("words.html");
    char const* const message = "There is no video or sound on this web page that the player can play.";
    type(page);
    key("Return");
    ASSERT_TRUE(eventually([&] { return find_text(message).has_value(); }, 30s)) << "no dialog with the message";
    auto browse = find_text("Open in browser");
    ASSERT_TRUE(browse) << "the dialog does not offer the browser";
    EXPECT_EQ(browse->role, "push button");
    EXPECT_TRUE(find_text("Close")) << "the dialog lost its Close button";
    // Escape still closes it, the keyboard is back in the window, and nothing went to the browser.
    key("Escape");
    ASSERT_TRUE(eventually([&] { return !find_text(message); })) << "Escape did not close the dialog";
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if (node.has("focused")) return true;
        return false;
    })) << "nothing in the window has the keyboard";
    EXPECT_TRUE(browsed_text().empty()) << "the browser was started without being asked";

    // Again, and this time the page goes to the browser, chosen with the keyboard.
    // The pane closed when the page began to open; Ctrl+L brings the address box back.
    key("ctrl+l");
    ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); })) << "no address box";
    key("ctrl+a");
    type(page);
    key("Return");
    ASSERT_TRUE(eventually([&] { return find_text(message).has_value(); }, 30s)) << "no dialog the second time";
    ASSERT_TRUE(eventually([&] {
        auto focused = find_role("push button", "focused");
        if (focused && focused->name == "Open in browser") return true;
        key("Tab");
        return false;
    })) << "Tab never reached Open in browser";
    key("Return");
    EXPECT_TRUE(eventually([&] { return !find_text(message); })) << "the dialog stayed after Open in browser";
    EXPECT_TRUE(eventually([&] { return browsed_text() == page + "\n"; }, 20s))
        << "the browser was given \"" << browsed_text() << "\"";
}

// A page whose video comes in two sizes, 720 and 1080 lines, as the yt-dlp in the player's PATH tells.
class WebPageWindowWithSizes : public WebPageWindow {
protected:
    std::map<std::string, std::string> player_environment() const override {
        auto environment = WebPageWindow::player_environment();
        for (char const* name : {"short.mp4", "tall.mp4"})
            std::filesystem::copy_file(clip(), site() / name, std::filesystem::copy_options::overwrite_existing);
        auto bin = desktop->folder() / "sizes-bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_symlink(E2E_SOURCE_DIR "/../support/two-sizes-yt-dlp", bin / "yt-dlp");
        environment["PATH"] = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        return environment;
    }
};

// The desktop's screen is 800 lines tall: the 720-line video plays, not the 1080.
TEST_F(WebPageWindowWithSizes, APagePlaysTheSizeThatFitsTheScreen) {
    ASSERT_FALSE(clip().empty()) << "ffmpeg could not make the clip";
    test_support::loopback_http_server server{site()};
    type(server.url("clip.html"));
    key("Return");
    EXPECT_TRUE(eventually(
        [&] { return desktop->run("xdotool getwindowname " + *window_id()).value_or("").starts_with("Sizes"); }, 30s))
        << "the page's video did not play";
    std::vector<std::string> asked_for;
    for (auto const& request : server.requests())
        for (char const* name : {"short.mp4", "tall.mp4"})
            if (request.starts_with(std::string{"GET /"} + name)) asked_for.push_back(name);
    ASSERT_FALSE(asked_for.empty()) << "neither size was asked for";
    EXPECT_EQ(asked_for, std::vector<std::string>(asked_for.size(), "short.mp4"));
}

// A page without yt-dlp to read it says what to install, and still offers the browser.
class WebPageWindowWithoutYtDlp : public WebPageWindow {
protected:
    std::map<std::string, std::string> player_environment() const override {
        auto environment = WebPageWindow::player_environment();
        // Everything the player needs but yt-dlp: a PATH of programs that are not it.
        auto bin = desktop->folder() / "bin";
        std::filesystem::create_directories(bin);
        environment["PATH"] = bin.string();
        return environment;
    }
};

TEST_F(WebPageWindowWithoutYtDlp, APageSaysToInstallYtDlp) {
    ASSERT_FALSE(clip().empty()) << "ffmpeg could not make the clip";
    test_support::loopback_http_server server{site()};
    type(server.url("clip.html"));
    key("Return");
    EXPECT_TRUE(eventually([&] {
        return find_text("This address is a web page, not media. Install yt-dlp to play the videos on web pages.")
            .has_value();
    }, 30s)) << "no dialog saying to install yt-dlp";
    EXPECT_TRUE(find_text("Open in browser")) << "the dialog does not offer the browser";
}

}  // namespace
}  // namespace e2e
