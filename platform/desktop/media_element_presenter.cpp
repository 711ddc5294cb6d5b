#include "platform/desktop/media_element_presenter.h"

namespace platform::desktop {

namespace {

constexpr int minimum_width = 320;
constexpr int minimum_height = 180;

void draw_black(GtkDrawingArea*, cairo_t* cairo, int width, int height, gpointer) {
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_fill(cairo);
}

}  // namespace

media_element_presenter::media_element_presenter(com_ptr<media::MediaElement> const& element)
    : presenter{element, gtk_drawing_area_new()}, element_{element}, click_{gtk_gesture_click_new()} {
    GtkWidget* area = widget();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), &draw_black, nullptr, nullptr);
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), minimum_width);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), minimum_height);
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_widget_set_focusable(area, TRUE);
    accessible_label(area, "Media");
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(click_));
    pressed_ = connect<&media_element_presenter::on_pressed>(click_, "pressed", this);
    watch();
}

void media_element_presenter::on_pressed(gint, double, double) { gtk_widget_grab_focus(widget()); }

}  // namespace platform::desktop
