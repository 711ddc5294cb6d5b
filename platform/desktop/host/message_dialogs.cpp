#include <deque>
#include <string>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/desktop.h"
#include "platform/foundation/translation.h"
#include "platform/media/unplayed_web_page.h"
#include "platform/popups/message_dialog.h"

// MessageDialog as a modal GtkMessageDialog on the window, with the content and a Close button; a
// dialog about a web page that did not play also offers the page to the web browser. One shows at a
// time; the others wait in order until the one before is closed.
namespace platform::desktop {

namespace {

using popups::MessageDialog;
using popups::UICommand;

class message_dialogs final : public popups::dialog_backend {
public:
    void show(com_ptr<MessageDialog> const& dialog,
              com_ptr<AsyncOperation<com_ptr<UICommand>>> const& operation) override {
        queue_.push_back({dialog, operation});
        if (queue_.size() == 1) show_front();
    }

    void close_all() noexcept {
        response_.disconnect();
        if (showing_) gtk_window_destroy(GTK_WINDOW(showing_.get()));
        showing_.reset();
        queue_.clear();
    }

private:
    struct entry {
        com_ptr<MessageDialog> dialog;
        com_ptr<AsyncOperation<com_ptr<UICommand>>> operation;
    };

    void show_front() {
        auto const& dialog = *queue_.front().dialog;
        // The page's sentences are English; the platform's and the component's come translated.
        std::string content = foundation::translated(utf8(dialog.Content()).c_str());
        std::string title = foundation::translated(utf8(dialog.Title()).c_str());
        // With a title, the title is the dialog's headline and the content the text below it.
        GtkWidget* widget = gtk_message_dialog_new(
            main_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", title.empty() ? content.c_str() : title.c_str());
        if (!title.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s", content.c_str());
        // GTK_BUTTONS_CLOSE labels its button "_Close", and a screen reader reads the underscore.
        char const* close_label = foundation::translated("Close");
        // The dialog is about a web page when its content is the message that page's failure gave.
        page_ = utf8(media::unplayed_web_page(dialog.Content()));
        if (!page_.empty()) {
            char const* browse_label = foundation::translated("Open in browser");
            GtkWidget* browse = gtk_dialog_add_button(GTK_DIALOG(widget), browse_label, open_in_browser);
            accessible_label(browse, browse_label);
        }
        GtkWidget* close = gtk_dialog_add_button(GTK_DIALOG(widget), close_label, GTK_RESPONSE_CLOSE);
        accessible_label(close, close_label);
        // Enter closes, as in a dialog with Close alone; the browser is a choice made on purpose.
        gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_CLOSE);
        // Without a title bar (no window manager, or one that draws none) the text would touch the top edge.
        gtk_widget_set_margin_top(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget)), 18);
        gtk_window_set_title(GTK_WINDOW(widget), title.empty() ? "Tavolinquester" : title.c_str());
        showing_ = gobject_ptr<GtkWidget>::retain(widget);
        response_ = connect<&message_dialogs::on_response>(widget, "response", this);
        gtk_window_present(GTK_WINDOW(widget));
    }

    // Close, Escape and the title bar's close button all close the dialog with its one command; so
    // does Open in browser, once it has handed the page on.
    void on_response(gint response) {
        response_.disconnect();
        if (response == open_in_browser && !page_.empty())
            gtk_show_uri(main_window(), page_.c_str(), GDK_CURRENT_TIME);
        gtk_window_destroy(GTK_WINDOW(showing_.get()));
        showing_.reset();
        entry closed = std::move(queue_.front());
        queue_.pop_front();
        if (!queue_.empty())
            show_front();
        else
            return_keyboard();
        closed.operation->complete(make<UICommand>(hstring{u"Close"}));
    }

    static constexpr gint open_in_browser = 1;

    std::deque<entry> queue_;
    std::string page_;  // the web page the showing dialog is about; empty for any other
    gobject_ptr<GtkWidget> showing_;
    signal_connection response_;
};

message_dialogs& dialogs() {
    static message_dialogs instance;
    return instance;
}

}  // namespace

void close_dialogs() noexcept { dialogs().close_all(); }

popups::dialog_backend& message_dialog_backend() { return dialogs(); }

}  // namespace platform::desktop
