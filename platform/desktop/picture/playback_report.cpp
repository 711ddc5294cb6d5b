/*
 * Watches one media element and the picture that shows it, and appends a line of counts to a file
 * when the media ends or the window is unrealized. A timer calls look() until the element, its
 * paintable and the window's frame clock are all found; after that, signals do the work. An
 * invalidation marks a picture as pending and the next after-paint counts it, while pictures put
 * straight onto the window are counted by the paintable and added when a line is written.
 */
#include "platform/desktop/picture/playback_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/glib_timeout.h"
#include "platform/desktop/picture/video_paintable.h"
#include "platform/foundation/weak_ref.h"
#include "platform/media/media_element.h"
#include "platform/xaml/controls.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

namespace {

// The first media element under `node` in the element tree.
template <typename T>
com_ptr<media::MediaElement> media_in(com_ptr<T> const& node, int depth = 0) {
    // The depth bound ends the recursion on a very deep tree or one that loops back on itself.
    if (!node || depth > 64) return nullptr;
    if (auto found = node.template try_as<media::MediaElement>()) return found;
    if (auto control = node.template try_as<xaml::ContentControl>()) return media_in(control->Content(), depth + 1);
    if (auto control = node.template try_as<xaml::UserControl>()) return media_in(control->Content(), depth + 1);
    if (auto split = node.template try_as<xaml::SplitView>()) {
        // Content is searched before the pane, so with media in both, the content's is the one
        // reported.
        if (auto found = media_in(split->Content(), depth + 1)) return found;
        return media_in(split->Pane(), depth + 1);
    }
    if (auto panel = node.template try_as<xaml::Panel>())
        for (auto const& child : panel->Children())
            if (auto found = media_in(child, depth + 1)) return found;
    return nullptr;
}

// The GtkPicture under `widget` that shows the media element's pictures.
GtkWidget* video_picture_in(GtkWidget* widget) {
    static GType const video = g_type_from_name("TavolinquesterVideoPaintable");
    if (GTK_IS_PICTURE(widget)) {
        GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(widget));
        if (paintable && video && G_TYPE_CHECK_INSTANCE_TYPE(paintable, video)) return widget;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = video_picture_in(child)) return found;
    return nullptr;
}

class playback_report {
public:
    explicit playback_report(std::string file) : file_{std::move(file)} {
        // The element and its picture appear once the page is loaded: look for them until then.
        lookTimer_.every_ms(200, [this] { return !look(); });
    }

private:
    // Answers whether everything is watched now.
    bool look() {
        // Runs again every 200 ms until it answers true, so each part is guarded: what was found
        // earlier is kept and its signal is not connected twice.
        GtkWindow* window = main_window();
        if (!window) return false;
        if (!watchingWindow_) {
            windowGone_ = connect<&playback_report::on_window_gone>(window, "unrealize", this);
            watchingWindow_ = true;
        }
        if (!element_) {
            if (auto current = xaml::Window::Current(); auto found = current ? media_in(current->Content()) : nullptr) {
                // Held weakly, so the report does not prolong the element's life; the token is
                // what takes the handler off again.
                element_ = make_weak(found);
                endedToken_ = found->MediaEnded(make_delegate<media::RoutedEventHandler>(
                    [this](IInspectable*, auto*) { write("ended"); }));
            }
        }
        if (!paintable_) {
            if (GtkWidget* picture = video_picture_in(GTK_WIDGET(window))) {
                // Retained, so that its counts can still be read for the last line even if the
                // GtkPicture has let go of it.
                paintable_ = gobject_ptr<GdkPaintable>::retain(gtk_picture_get_paintable(GTK_PICTURE(picture)));
                invalidated_ = connect<&playback_report::on_invalidated>(paintable_.get(), "invalidate-contents", this);
            }
        }
        if (!watchingPaints_) {
            if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window))) {
                afterPaint_ = connect<&playback_report::on_after_paint>(clock, "after-paint", this);
                watchingPaints_ = true;
            }
        }
        return element_ && paintable_ && watchingPaints_;
    }

    // A picture put straight onto the window is on screen already; what GTK draws then is what
    // lies over it, not another picture.
    void on_invalidated() {
        // A flag, not a count: three invalidations before one paint add one to painted_, since one
        // frame was drawn.
        if (!video_paintable_puts(paintable_.get())) pending_ = true;
    }
    void on_after_paint() {
        if (!pending_) return;
        pending_ = false;
        ++painted_;
    }

    // The window goes before the element tree does: the last line, then nothing more is watched.
    void on_window_gone() {
        // Written first, because write() reads the element and the paintable that are let go of
        // below.
        write("exit");
        // A later look() would find the element and paintable empty and start watching anew.
        lookTimer_.stop();
        if (auto element = element_.get()) element->MediaEnded(endedToken_);
        element_ = nullptr;
        invalidated_.disconnect();
        afterPaint_.disconnect();
        paintable_.reset();
        windowGone_.disconnect();
    }

    // The file is opened and closed for each line, so earlier lines do not wait in a buffer; when
    // it cannot be opened, the line is dropped without an error.
    void write(char const* event) {
        media::playback_engine::statistics counts;
        if (auto element = element_.get()) counts = element->playback_counts();
        if (FILE* out = std::fopen(file_.c_str(), "a")) {
            // on_invalidated() passes over pictures put directly, so the paintable's own count of
            // them is added here: 40 painted by GTK and 557 put give painted=597. Without a
            // paintable, that count and the widest picture are 0.
            std::fprintf(out, "%s shown=%llu dropped=%llu painted=%llu widest=%d\n", event,
                         static_cast<unsigned long long>(counts.framesShown),
                         static_cast<unsigned long long>(counts.framesDropped),
                         static_cast<unsigned long long>(
                             painted_ + (paintable_ ? video_paintable_pictures_put(paintable_.get()) : 0)),
                         paintable_ ? static_cast<int>(video_paintable_widest_picture(paintable_.get())) : 0);
            std::fclose(out);
        }
    }

    std::string file_;
    glib_timeout lookTimer_;
    weak_ref<media::MediaElement> element_;
    event_token endedToken_{};
    gobject_ptr<GdkPaintable> paintable_;
    bool watchingWindow_ = false, watchingPaints_ = false;
    bool pending_ = false;
    std::uint64_t painted_ = 0;
    signal_connection invalidated_, afterPaint_, windowGone_;
};

}  // namespace

void start_playback_report() {
    // Static, so the report outlives this call and a second call changes nothing; an empty
    // variable counts as unset.
    static std::unique_ptr<playback_report> report;
    char const* file = std::getenv("TAVOLINQUESTER_PLAYBACK_REPORT");
    if (!file || !*file || report) return;
    report = std::make_unique<playback_report>(file);
}

}  // namespace platform::desktop
