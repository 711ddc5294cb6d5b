#include "platform/desktop/media_element_presenter.h"

#include <algorithm>

#include "platform/desktop/video_paintable.h"
#include "platform/desktop/window_presenter.h"

namespace platform::desktop {

namespace {

constexpr int minimum_width = 320;
constexpr int minimum_height = 180;
constexpr char presenter_key[] = "tavolinquester-media-element-presenter";

}  // namespace

media_element_presenter::media_element_presenter(com_ptr<media::MediaElement> const& element)
    : presenter{element, gtk_picture_new()},
      element_{element},
      paintable_{gobject_ptr<GdkPaintable>::adopt(video_paintable_new())},
      click_{gtk_gesture_click_new()} {
    GtkWidget* area = widget();
    // The paintable has no size of its own: the picture takes the area it is given and draws it whole.
    gtk_picture_set_paintable(GTK_PICTURE(area), paintable_.get());
    gtk_picture_set_can_shrink(GTK_PICTURE(area), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(area), GTK_CONTENT_FIT_FILL);
    gtk_widget_set_size_request(area, minimum_width, minimum_height);
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_widget_set_focusable(area, TRUE);
    accessible_label(area, "Media");
    g_object_set_data(G_OBJECT(area), presenter_key, this);
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(click_));
    pressed_ = connect<&media_element_presenter::on_pressed>(click_, "pressed", this);
    video_frame_slot::show_in(slot_);
    tick_ = gtk_widget_add_tick_callback(area, &media_element_presenter::on_tick, this, nullptr);
    watch();
}

media_element_presenter::~media_element_presenter() {
    if (tick_) gtk_widget_remove_tick_callback(widget(), tick_);
    // The widget may outlive the presenter for a moment inside its parent: it must not lead back here.
    g_object_set_data(G_OBJECT(widget()), presenter_key, nullptr);
}

media_element_presenter* media_element_presenter::of(GtkWidget* widget) noexcept {
    return static_cast<media_element_presenter*>(g_object_get_data(G_OBJECT(widget), presenter_key));
}

void media_element_presenter::toggle_play() {
    if (element_->CurrentState() == media::MediaElementState::Playing)
        element_->Pause();
    else
        element_->Play();
}

void media_element_presenter::seek_by(std::int64_t microseconds) {
    std::int64_t end = std::max<std::int64_t>(element_->NaturalDuration(), 0);
    element_->Position(std::clamp<std::int64_t>(element_->Position() + microseconds, 0, end));
}

void media_element_presenter::volume_by(double step) { element_->Volume(std::clamp(element_->Volume() + step, 0.0, 1.0)); }

void media_element_presenter::toggle_mute() { element_->IsMuted(!element_->IsMuted()); }

void media_element_presenter::changed(std::u16string_view property) {
    if (property != u"CurrentState") return;
    // Once a new source opened and plays, the keys belong to it: the page's pane is closed by then.
    auto state = element_->CurrentState();
    if (state == media::MediaElementState::Opening) {
        focusOnPlay_ = true;
    } else if (focusOnPlay_ && (state == media::MediaElementState::Playing || state == media::MediaElementState::Paused)) {
        focusOnPlay_ = false;
        gtk_widget_grab_focus(widget());
    } else if (state == media::MediaElementState::Closed) {
        focusOnPlay_ = false;
    }
}

void media_element_presenter::on_pressed(gint presses, double, double) {
    gtk_widget_grab_focus(widget());
    if (presses != 2) return;
    if (GtkRoot* root = gtk_widget_get_root(widget()); root && GTK_IS_WINDOW(root)) toggle_fullscreen(GTK_WINDOW(root));
}

gboolean media_element_presenter::on_tick(GtkWidget* area, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<media_element_presenter*>(data);
    int scale = gtk_widget_get_scale_factor(area);
    self->slot_->area_size(gtk_widget_get_width(area) * scale, gtk_widget_get_height(area) * scale);
    video_frame_slot::picture latest;
    if (self->slot_->take(self->seen_, latest)) video_paintable_show(self->paintable_.get(), latest, scale);
    return G_SOURCE_CONTINUE;
}

}  // namespace platform::desktop
