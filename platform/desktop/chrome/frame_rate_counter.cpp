/*
 * Counts frame clock ticks and writes the count into a label about once a second. enable() shows
 * the label and installs the tick callback, which passes each frame's time to tick(); disabling
 * removes the callback, so nothing is counted while the label is hidden.
 */
#include "platform/desktop/chrome/frame_rate_counter.h"

#include <string>

#include "platform/desktop/accessible_label.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

frame_rate_counter::frame_rate_counter() : label_{gobject_ptr<GtkWidget>::retain(gtk_label_new("-- fps"))} {
    GtkWidget* label = label_.get();
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    gtk_widget_set_valign(label, GTK_ALIGN_START);
    gtk_widget_set_margin_top(label, 4);
    gtk_widget_set_margin_end(label, 4);
    gtk_widget_set_can_target(label, FALSE);  // clicks go through to what is below
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_family_new("monospace"));
    // Pango colour channels are 16 bits wide, so 0xFFFF is full green.
    pango_attr_list_insert(attributes, pango_attr_foreground_new(0, 0xFFFF, 0));
    pango_attr_list_insert(attributes, pango_attr_background_new(0, 0, 0));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    // The label holds its own reference to the attributes, so the one made here is given up.
    pango_attr_list_unref(attributes);
    accessible_label(label, foundation::translated("Frame rate"));
    gtk_widget_set_visible(label, FALSE);
}

// The callback holds a bare pointer to this object, so it must be gone before the object is.
frame_rate_counter::~frame_rate_counter() { enable(false); }

void frame_rate_counter::enable(bool on) {
    GtkWidget* label = label_.get();
    gtk_widget_set_visible(label, on);
    // tickId_ is nonzero only while a callback is installed, so enabling twice neither adds a
    // second one nor restarts the count.
    if (on && !tickId_) {
        secondStart_ = 0;
        frames_ = 0;
        // A tick callback keeps the frame clock running, so the count is the rate the window can draw at.
        tickId_ = gtk_widget_add_tick_callback(label, &frame_rate_counter::on_tick, this, nullptr);
    } else if (!on && tickId_) {
        gtk_widget_remove_tick_callback(label, tickId_);
        tickId_ = 0;
    }
}

gboolean frame_rate_counter::on_tick(GtkWidget*, GdkFrameClock* clock, gpointer self) noexcept {
    static_cast<frame_rate_counter*>(self)->tick(gdk_frame_clock_get_frame_time(clock));
    return G_SOURCE_CONTINUE;
}

// Times are in microseconds. The first tick after enabling sets the start; once 1,000,000 have
// passed, the count is shown and a new period begins at this frame. With 60 further frames by then
// it reads "60 fps".
void frame_rate_counter::tick(std::int64_t frameTime) {
    if (secondStart_ == 0) secondStart_ = frameTime;
    ++frames_;
    if (frameTime - secondStart_ < G_USEC_PER_SEC) return;
    std::string text = std::to_string(frames_) + " fps";
    gtk_label_set_text(GTK_LABEL(label_.get()), text.c_str());
    secondStart_ = frameTime;
    frames_ = 0;
}

}  // namespace platform::desktop
