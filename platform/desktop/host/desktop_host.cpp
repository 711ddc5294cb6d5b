#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/dispatcher_source.h"
#include "platform/desktop/host/screen_height_watch.h"
#include "platform/desktop/picture/playback_report.h"
#include "platform/desktop/picture/renderer_choice.h"
#include "platform/desktop/presenters/window_presenter.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/session/launch_target.h"
#include "platform/desktop/session/mpris_service.h"
#include "platform/desktop/session/state_store.h"
#include "platform/foundation/package_modules.h"
#include "platform/foundation/process.h"
#include "platform/foundation/translation.h"
#include "platform/xaml/application_host.h"

#ifndef TAVOLINQUESTER_VERSION
#error "The build defines TAVOLINQUESTER_VERSION, the project's version."
#endif

// The desktop's UI loop: a GtkApplication, single instance under its application id. The first
// start constructs the application and launches it; a start while it runs hands its arguments to
// the running player, which launches again there (the window comes to the front; no second window).
namespace platform::desktop {

namespace {

constexpr char application_id[] = "org.tavolinquester.Player";

std::string program_name() {
    std::string name = process_start::executable().filename().string();
    return name.empty() ? std::string{"tavolinquester"} : name;
}

bool has_display() {
    auto set = [](char const* name) {
        char const* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// What the player answers without opening a window: --help, --version, and that it cannot run
// without a desktop session. Answers the exit status, or nothing when the player starts.
std::optional<int> answer_without_window() {
    std::string name = program_name();
    for (auto const& argument : process_start::arguments()) {
        if (argument == "--help" || argument == "-h") {
            std::printf(
                "Usage: %s [--enqueue] [FILE | FOLDER | PLAYLIST | ADDRESS]...\n"
                "A small media player: pick a local file, or type a file path or stream address\n"
                "(http://, https://, rtsp://, an HLS playlist) into the address box and press Enter.\n"
                "What is given here is queued and played one after the other, each as if typed\n"
                "there: a FOLDER stands for its media files, a PLAYLIST (.m3u, .m3u8, .pls) for its\n"
                "entries. A start while the player runs brings its window to the front and plays\n"
                "what it was given there instead of its queue.\n\n"
                "      --enqueue  add to the running player's queue instead\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n",
                name.c_str());
            return EXIT_SUCCESS;
        }
        if (argument == "--version") {
            std::printf("%s %s\n", name.c_str(), TAVOLINQUESTER_VERSION);
            return EXIT_SUCCESS;
        }
    }
    if (!has_display()) {
        std::fprintf(stderr,
                     "%s needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "without one, run it under Xvfb: xvfb-run %s\n",
                     name.c_str(), name.c_str());
        return EXIT_FAILURE;
    }
    return std::nullopt;
}

// A command line's arguments after the program name.
std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    int count = 0;
    gchar** arguments = g_application_command_line_get_arguments(command_line, &count);
    std::vector<std::string> list;
    for (int i = 1; i < count; ++i) list.emplace_back(arguments[i]);
    g_strfreev(arguments);
    return list;
}

// Arguments joined by blanks, as the launch takes them.
hstring joined(std::vector<std::string> const& arguments) {
    std::string text;
    for (auto const& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    return hstring::from_utf8(text);
}

// Blocks of a megabyte and more (pictures, decoders' frames) are mapped on their own, and go back to
// the system as they are freed. glibc otherwise raises that threshold to the largest block freed, then
// keeps such blocks in its arenas: a playing player held about 20 MiB more than it used. Pictures
// come from rooms the component keeps, so few such blocks are freed while playing.
void return_large_blocks() { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); }

class desktop_session {
public:
    explicit desktop_session(xaml::ApplicationInitializationCallback* callback)
        : callback_{callback},
          application_{gobject_ptr<GtkApplication>::adopt(
              gtk_application_new(application_id, G_APPLICATION_HANDLES_COMMAND_LINE))} {
        foundation::start_translation();
        GApplication* application = G_APPLICATION(application_.get());
        startup_ = connect<&desktop_session::on_startup>(application, "startup", this);
        commandLine_ = connect<&desktop_session::on_command_line>(application, "command-line", this);
        activate_ = connect<&desktop_session::on_activate>(application, "activate", this);
        shutdown_ = connect<&desktop_session::on_shutdown>(application, "shutdown", this);
    }

    // Runs the loop until the application ends; an error of the application's start or end goes on
    // to the caller. In a second instance this only hands the arguments over.
    void run() {
        std::vector<std::string> storage{process_start::executable().empty() ? program_name()
                                                                             : process_start::executable().string()};
        for (auto const& argument : process_start::arguments()) storage.push_back(argument);
        std::vector<char*> argv;
        for (auto& argument : storage) argv.push_back(argument.data());
        argv.push_back(nullptr);
        g_application_run(G_APPLICATION(application_.get()), static_cast<int>(storage.size()), argv.data());
        if (error_) std::rethrow_exception(error_);
    }

    void quit() { g_application_quit(G_APPLICATION(application_.get())); }

    GtkWindow* window() const noexcept { return window_ ? window_->window() : nullptr; }
    void take_keyboard_back() {
        if (window_) window_->take_keyboard_back();
    }

private:
    // The primary instance starts: GTK is ready (its own startup runs first).
    void on_startup() {
        try {
            // GTK has set the locale by now, and with it the direction its own catalogue gives.
            foundation::set_right_to_left(gtk_get_locale_direction() == GTK_TEXT_DIR_RTL);
            add_quit_action();
            screens_ = std::make_unique<screen_height_watch>(gdk_display_get_default());
            queue_playback::get().on_entered(&remember_entered);
            xaml::lifecycle::initialize(callback_);
            initialized_ = true;
            window_ = std::make_unique<window_presenter>(application_.get(), xaml::Window::Current());
            // Media keys and the desktop's panels reach the player over the session bus, when there is one.
            if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_.get())))
                mpris_ = std::make_unique<mpris_service>(bus, window_->window(), [this] { quit(); });
            start_playback_report();
            auto settings = xaml::Application::Current()->DebugSettings();
            window_->counter().enable(settings->EnableFrameRateCounter());
            settings->on_frame_rate_counter_changed([this](bool on) {
                if (window_) window_->counter().enable(on);
            });

        } catch (...) {
            fail();
        }
    }

    // Ctrl+Q, and "app.quit" over the session bus, end the player as closing its window does.
    void add_quit_action() {
        auto quit = gobject_ptr<GSimpleAction>::adopt(g_simple_action_new("quit", nullptr));
        quitActivated_ = connect<&desktop_session::on_quit>(quit.get(), "activate", this);
        g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(quit.get()));
        char const* accelerators[] = {"<Control>q", nullptr};
        gtk_application_set_accels_for_action(application_.get(), "app.quit", accelerators);
    }
    void on_quit(GVariant*) { quit(); }

    // This instance's command line, or a later instance's, handed over. What it names becomes the
    // queue (or joins it, with --enqueue), each entry opened as if typed into the address box, a
    // relative path against the folder that command was started in.
    int on_command_line(GApplicationCommandLine* command_line) {
        if (!initialized_) return EXIT_FAILURE;
        bool remote = g_application_command_line_get_is_remote(command_line);
        auto arguments = remote ? arguments_of(command_line) : process_start::arguments();
        launch(remote ? joined(arguments) : xaml::lifecycle::launch_arguments());
        // A launch that shows no window leaves nothing for the user: the application ends.
        if (!remote && window_ && !gtk_widget_get_visible(GTK_WIDGET(window_->window()))) {
            quit();
            return EXIT_SUCCESS;
        }
        char const* folder = g_application_command_line_get_cwd(command_line);
        std::error_code ignored;
        auto targets = launch_targets(
            arguments, folder ? std::filesystem::path{folder} : std::filesystem::current_path(ignored));
        // What opening raises is reported as a key's would be.
        if (asks_to_enqueue(arguments))
            queue_playback::get().enqueue(targets);
        else
            queue_playback::get().play_now(targets);
        return EXIT_SUCCESS;
    }

    // An activation without a command line (through the session bus).
    void on_activate() {
        if (initialized_) launch({});
    }

    void on_shutdown() {
        close_dialogs();
        close_pickers();
        if (auto application = xaml::Application::Current())
            application->DebugSettings()->on_frame_rate_counter_changed(nullptr);
        mpris_.reset();
        screens_.reset();
        queue_playback::get().let_go();
        window_.reset();  // its presenters note the window's size and where the media was left
        state_store::get().flush();
        if (initialized_) {
            initialized_ = false;
            try {
                xaml::lifecycle::end();
            } catch (...) {
                fail();
            }
        }
        close_dialogs();  // work the end ran may have asked for one
        close_pickers();
    }

    void launch(hstring const& arguments) {
        try {
            xaml::lifecycle::launch(arguments);
            if (mpris_) mpris_->follow_media();
        } catch (...) {
            fail();
        }
    }

    void fail() {
        if (!error_) error_ = std::current_exception();
        quit();
    }

    xaml::ApplicationInitializationCallback* callback_;
    dispatcher_source dispatcher_;
    gobject_ptr<GtkApplication> application_;
    std::unique_ptr<window_presenter> window_;
    std::unique_ptr<mpris_service> mpris_;
    std::unique_ptr<screen_height_watch> screens_;
    bool initialized_ = false;
    std::exception_ptr error_;
    signal_connection startup_, commandLine_, activate_, shutdown_, quitActivated_;
};

desktop_session*& current_session() {
    static desktop_session* session = nullptr;
    return session;
}

class desktop_host final : public xaml::application_host {
public:
    void run(xaml::ApplicationInitializationCallback* callback) override {
        if (auto status = answer_without_window()) {
            std::fflush(nullptr);
            if (*status != EXIT_SUCCESS) std::exit(*status);
            return;
        }
        apply_renderer_choice();  // before GTK starts
        return_large_blocks();
        desktop_session session{callback};
        current_session() = &session;
        try {
            session.run();
        } catch (...) {
            current_session() = nullptr;
            throw;
        }
        current_session() = nullptr;
    }

    void exit() override {
        if (auto* session = current_session()) session->quit();
    }
};

}  // namespace

namespace {

gboolean load_components(gpointer) {
    try {
        package_modules::preload();
    } catch (...) {
        report_current_exception();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void load_components_soon() noexcept {
    static bool asked = false;
    if (std::exchange(asked, true)) return;
    g_idle_add_full(G_PRIORITY_LOW, &load_components, nullptr, nullptr);
}

GtkWindow* main_window() noexcept {
    auto* session = current_session();
    return session ? session->window() : nullptr;
}

void return_keyboard() noexcept {
    if (auto* session = current_session()) session->take_keyboard_back();
}

platform::backend const& backend() {
    static desktop_host host;
    static platform::backend const side{host, file_picker_backend(), message_dialog_backend()};
    return side;
}

}  // namespace platform::desktop
