#include "platform/desktop/chrome/seek_bar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/desktop/chrome/playback_actions.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// A node of the bar: the trough, its highlight or its slider, named for the theme by "css-name".
struct SeekBarPart {
    GtkWidget parent;
};
struct SeekBarPartClass {
    GtkWidgetClass parent;
};

struct SeekBar {
    GtkScale parent;  // for GTK's Value interface and keys only: the bar lays itself out and draws itself
    GtkWidget* trough;  // the bar's child; the highlight and the slider are the trough's
    GtkWidget* highlight;
    GtkWidget* slider;
    double value;
    double upper;
    double dragFrom;            // where a drag began, in the bar's coordinates
    double pointerX, pointerY;  // the pointer over the bar, or -1
    std::string valueText;      // "1:02 of 20:00", as a screen reader says it
    std::vector<seek_bar_chapter> chapters;  // in time order
    seek_bar_preview preview;                // the pictures the tooltip shows, when there are
    GtkWidget* tip;                          // the tooltip with a picture: a box of it and the text (held)
    GtkWidget* tipPicture;
    GtkWidget* tipText;
};
struct SeekBarClass {
    GtkScaleClass parent;
};

// Left and Right move by a small step, Page Up and Page Down by a large one (GtkRange's own keys).
// A scale is flippable: in a right-to-left bar Left goes forward, toward the end drawn at the left,
// as the window's own Left does there (player_keys).
constexpr double step_seconds = 5;
constexpr double page_seconds = 60;

GType seek_bar_get_type();
GType seek_bar_part_get_type();

SeekBar* as_bar(GtkWidget* widget) {
    return reinterpret_cast<SeekBar*>(
        g_type_check_instance_cast(reinterpret_cast<GTypeInstance*>(widget), seek_bar_get_type()));
}

// The bar a trough belongs to, or null for the highlight and the slider.
SeekBar* bar_of_trough(GtkWidget* part) {
    GtkWidget* parent = gtk_widget_get_parent(part);
    if (!parent || !G_TYPE_CHECK_INSTANCE_TYPE(parent, seek_bar_get_type())) return nullptr;
    SeekBar* bar = as_bar(parent);
    return bar->trough == part ? bar : nullptr;
}

double fraction(SeekBar const* bar) { return bar->upper > 0 ? std::clamp(bar->value / bar->upper, 0.0, 1.0) : 0; }

bool right_to_left(SeekBar* bar) { return gtk_widget_get_direction(GTK_WIDGET(bar)) == GTK_TEXT_DIR_RTL; }

int slider_width(SeekBar* bar) {
    int width = 0;
    gtk_widget_measure(bar->slider, GTK_ORIENTATION_HORIZONTAL, -1, &width, nullptr, nullptr, nullptr);
    return width;
}

// How far along the trough the slider's allocation is drawn, as a GtkRange would allocate it.
double knob_offset(SeekBar* bar) {
    double travel = std::max(0, gtk_widget_get_width(bar->trough) - slider_width(bar));
    double along = fraction(bar);
    return std::floor((right_to_left(bar) ? 1 - along : along) * travel);
}

// --- the parts

void part_dispose(GObject* object) {
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->dispose(object);
}

void part_measure(GtkWidget* part, GtkOrientation orientation, int for_size, int* minimum, int* natural, int*, int*) {
    *minimum = *natural = 0;
    SeekBar* bar = bar_of_trough(part);
    if (!bar) return;
    for (GtkWidget* child : {bar->slider, bar->highlight}) {
        int least = 0, wanted = 0;
        gtk_widget_measure(child, orientation, child == bar->slider ? -1 : for_size, &least, &wanted, nullptr, nullptr);
        *minimum = std::max(*minimum, least);
        *natural = std::max(*natural, wanted);
    }
}

// The slider and the highlight keep one allocation whatever the value: the slider at the trough's
// start and the highlight over all of it. The value only moves and cuts them where they are drawn.
void part_size_allocate(GtkWidget* part, int width, int height, int) {
    SeekBar* bar = bar_of_trough(part);
    if (!bar) return;
    int sliderWidth = slider_width(bar), sliderHeight = 0;
    gtk_widget_measure(bar->slider, GTK_ORIENTATION_VERTICAL, sliderWidth, &sliderHeight, nullptr, nullptr, nullptr);
    GtkAllocation slider{0, (height - sliderHeight) / 2, sliderWidth, sliderHeight};
    gtk_widget_size_allocate(bar->slider, &slider, -1);
    GtkAllocation highlight{0, 0, width, height};
    gtk_widget_size_allocate(bar->highlight, &highlight, -1);
}

// The chapter at a value: the last one that starts at or before it; null before the first.
seek_bar_chapter const* chapter_at(SeekBar const* bar, double value) {
    auto after = std::upper_bound(bar->chapters.begin(), bar->chapters.end(), value,
                                  [](double at, seek_bar_chapter const& chapter) { return at < chapter.start; });
    return after == bar->chapters.begin() ? nullptr : &*(after - 1);
}

// Each chapter's start is a tick across the trough, in the bar's text colour, where the slider's
// centre stands at that value. Color nodes in the trough's own drawing: no widget for a tick, and
// no layout when chapters come.
void snapshot_chapter_ticks(SeekBar* bar, GtkWidget* part, GtkSnapshot* snapshot, float height) {
    if (bar->chapters.empty() || bar->upper <= 0) return;
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(bar)), &colour);
    double travel = std::max(0, gtk_widget_get_width(part) - slider_width(bar));
    float half = static_cast<float>(slider_width(bar)) / 2;
    constexpr float reach = 3;  // beyond the trough, above and below
    for (auto const& chapter : bar->chapters) {
        if (chapter.start <= 0 || chapter.start >= bar->upper) continue;  // the ends need no mark
        double along = chapter.start / bar->upper;
        float x = static_cast<float>(std::floor((right_to_left(bar) ? 1 - along : along) * travel)) + half;
        graphene_rect_t tick = GRAPHENE_RECT_INIT(x - 1, -reach, 2, height + 2 * reach);
        gtk_snapshot_append_color(snapshot, &colour, &tick);
    }
}

void part_snapshot(GtkWidget* part, GtkSnapshot* snapshot) {
    SeekBar* bar = bar_of_trough(part);
    if (!bar) return;
    float width = static_cast<float>(gtk_widget_get_width(part)),
          height = static_cast<float>(gtk_widget_get_height(part));
    // The highlight runs from the start to the slider's centre, where the slider covers its end; the
    // theme's nodes reach a little past their allocation, so the cut is only at that end.
    float offset = static_cast<float>(knob_offset(bar));
    float centre = offset + static_cast<float>(slider_width(bar)) / 2;
    constexpr float beyond = 16;
    graphene_rect_t shown = right_to_left(bar)
                                ? GRAPHENE_RECT_INIT(centre, -beyond, width - centre + beyond, height + 2 * beyond)
                                : GRAPHENE_RECT_INIT(-beyond, -beyond, centre + beyond, height + 2 * beyond);
    if (fraction(bar) > 0) {
        gtk_snapshot_push_clip(snapshot, &shown);
        gtk_widget_snapshot_child(part, bar->highlight, snapshot);
        gtk_snapshot_pop(snapshot);
    }
    snapshot_chapter_ticks(bar, part, snapshot, height);
    gtk_snapshot_save(snapshot);
    graphene_point_t along = GRAPHENE_POINT_INIT(offset, 0);
    gtk_snapshot_translate(snapshot, &along);
    gtk_widget_snapshot_child(part, bar->slider, snapshot);
    gtk_snapshot_restore(snapshot);
}

void part_class_init(gpointer klass, gpointer) {
    G_OBJECT_CLASS(klass)->dispose = &part_dispose;
    auto* widget = GTK_WIDGET_CLASS(klass);
    widget->measure = &part_measure;
    widget->size_allocate = &part_size_allocate;
    widget->snapshot = &part_snapshot;
    // To a screen reader the bar is one slider.
    gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_NONE);
}

GtkWidget* new_part(char const* css_name, GtkWidget* parent) {
    auto* part = GTK_WIDGET(g_object_new(seek_bar_part_get_type(), "css-name", css_name, nullptr));
    // The pointer is followed by the bar itself: the slider is not drawn where it is allocated.
    gtk_widget_set_can_target(part, FALSE);
    gtk_widget_set_parent(part, parent);
    return part;
}

// --- the bar

// The slider lights up under the pointer, where it is drawn.
void show_hover(SeekBar* bar) {
    bool over = false;
    if (bar->pointerX >= 0) {
        graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(bar->pointerX), static_cast<float>(bar->pointerY)),
                         inSlider;
        if (gtk_widget_compute_point(GTK_WIDGET(bar), bar->slider, &at, &inSlider))
            over = gtk_widget_contains(bar->slider, inSlider.x - knob_offset(bar), inSlider.y);
    }
    if (over)
        gtk_widget_set_state_flags(bar->slider, GTK_STATE_FLAG_PRELIGHT, FALSE);
    else
        gtk_widget_unset_state_flags(bar->slider, GTK_STATE_FLAG_PRELIGHT);
}

GtkAdjustment* adjustment_of(SeekBar* bar) { return gtk_range_get_adjustment(GTK_RANGE(bar)); }

// The position as a screen reader tells it, in whole seconds as the clocks beside the bar show it,
// with the chapter there.
void describe(SeekBar* bar) {
    std::string played = clock_text(static_cast<std::int64_t>(bar->value * 1e6)),
                length = clock_text(static_cast<std::int64_t>(bar->upper * 1e6));
    seek_bar_chapter const* chapter = chapter_at(bar, bar->value);
    std::string text = chapter ? foundation::translated_with("%s of %s, %s", {played, length, chapter->label})
                               : foundation::translated_with("%s of %s", {played, length});
    if (text == bar->valueText) return;
    bar->valueText = text;
    // GTK 4.8 sends the value text to no one; the description reaches AT-SPI (and an event with it).
    gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, text.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
}

// The range's adjustment holds the value for the Value interface. GtkRange's own handlers on it
// would lay out its trough anew on every change: they are kept out while the bar sets it.
void set_adjustment(SeekBar* bar, double value, double upper) {
    GtkAdjustment* adjustment = adjustment_of(bar);
    g_signal_handlers_block_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, bar);
    gtk_adjustment_configure(adjustment, value, 0, upper, step_seconds, page_seconds, 0);
    g_signal_handlers_unblock_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, bar);
}

void set_value(SeekBar* bar, double value) {
    value = std::clamp(value, 0.0, bar->upper);
    if (value == bar->value) return;
    bar->value = value;
    set_adjustment(bar, value, bar->upper);
    gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, value, -1);
    describe(bar);
    gtk_widget_queue_draw(bar->trough);
    show_hover(bar);
}

// The user asks for `value`: the handlers of "change-value" hear it first; unhandled, the class's
// handler below takes it. GtkRange's key bindings ("move-slider") emit it the same way.
void ask_for(SeekBar* bar, GtkScrollType scroll, double value) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(bar, "change-value", scroll, std::clamp(value, 0.0, bar->upper), &handled);
}

gboolean bar_change_value(GtkRange* range, GtkScrollType, double value) {
    set_value(reinterpret_cast<SeekBar*>(range), value);
    return TRUE;
}

// The adjustment changed without the bar, as a screen reader sets it through the Value interface:
// that is asking for the value.
void on_range_value_changed(GtkRange* range, gpointer) {
    auto* bar = reinterpret_cast<SeekBar*>(range);
    double value = gtk_adjustment_get_value(adjustment_of(bar));
    if (value != bar->value) ask_for(bar, GTK_SCROLL_JUMP, value);
}

// The value under a point of the bar, as a GtkRange with the slider following the pointer finds it.
double value_at(SeekBar* bar, double x) {
    graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(x), 0), inTrough;
    if (!gtk_widget_compute_point(GTK_WIDGET(bar), bar->trough, &at, &inTrough)) return bar->value;
    int sliderWidth = slider_width(bar);
    double travel = gtk_widget_get_width(bar->trough) - sliderWidth;
    if (travel <= 0) return bar->value;
    double along = std::clamp((inTrough.x - sliderWidth / 2.0) / travel, 0.0, 1.0);
    return (right_to_left(bar) ? 1 - along : along) * bar->upper;
}

void on_drag_begin(GtkGestureDrag* drag, double x, double, gpointer data) {
    auto* bar = static_cast<SeekBar*>(data);
    if (bar->upper <= 0) {
        gtk_gesture_set_state(GTK_GESTURE(drag), GTK_EVENT_SEQUENCE_DENIED);
        return;
    }
    gtk_gesture_set_state(GTK_GESTURE(drag), GTK_EVENT_SEQUENCE_CLAIMED);
    bar->dragFrom = x;
    gtk_widget_set_state_flags(bar->slider, GTK_STATE_FLAG_ACTIVE, FALSE);
    ask_for(bar, GTK_SCROLL_JUMP, value_at(bar, x));
}

void on_drag_update(GtkGestureDrag*, double dx, double, gpointer data) {
    auto* bar = static_cast<SeekBar*>(data);
    ask_for(bar, GTK_SCROLL_JUMP, value_at(bar, bar->dragFrom + dx));
}

void on_drag_end(GtkGestureDrag*, double, double, gpointer data) {
    gtk_widget_unset_state_flags(static_cast<SeekBar*>(data)->slider, GTK_STATE_FLAG_ACTIVE);
}

gboolean on_scroll(GtkEventControllerScroll* scroll, double dx, double dy, gpointer data) {
    auto* bar = static_cast<SeekBar*>(data);
    if (bar->upper <= 0) return FALSE;
    // As on a GtkScale: up and right go forward (right goes back in a right-to-left bar), a notch
    // of the wheel is ten seconds, its page, and a touchpad moves it by its pixels.
    double delta = dx != 0 ? (right_to_left(bar) ? -dx : dx) : -dy;
    if (gtk_event_controller_scroll_get_unit(scroll) == GDK_SCROLL_UNIT_WHEEL) delta *= 10;
    ask_for(bar, GTK_SCROLL_JUMP, bar->value + delta);
    return TRUE;
}

void on_motion(GtkEventControllerMotion*, double x, double y, gpointer data) {
    auto* bar = static_cast<SeekBar*>(data);
    bar->pointerX = x;
    bar->pointerY = y;
    show_hover(bar);
}

// Over the bar its tooltip tells the time under the pointer (from the keyboard, the value) and the
// chapter there; before media has a length, its name.
gboolean on_query_tooltip(GtkWidget* widget, int x, int, gboolean keyboard, GtkTooltip* tooltip, gpointer) {
    SeekBar* bar = as_bar(widget);
    if (bar->upper <= 0) return FALSE;
    double value = keyboard ? bar->value : value_at(bar, x);
    std::string text = foundation::isolated(clock_text(static_cast<std::int64_t>(value * 1e6)));
    if (seek_bar_chapter const* chapter = chapter_at(bar, value)) text += " \u2014 " + chapter->label;
    int scale = gtk_widget_get_scale_factor(widget);
    GdkPaintable* picture = bar->preview ? bar->preview(value, scale) : nullptr;
    if (!picture) {
        gtk_tooltip_set_text(tooltip, text.c_str());
        return TRUE;
    }
    // The picture above its time, at its own size in the screen's pixels.
    if (!bar->tip) {
        bar->tip = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        g_object_ref_sink(bar->tip);
        bar->tipPicture = gtk_picture_new();
        gtk_picture_set_can_shrink(GTK_PICTURE(bar->tipPicture), FALSE);
        gtk_box_append(GTK_BOX(bar->tip), bar->tipPicture);
        bar->tipText = gtk_label_new("");
        gtk_box_append(GTK_BOX(bar->tip), bar->tipText);
    }
    gtk_picture_set_paintable(GTK_PICTURE(bar->tipPicture), picture);
    gtk_widget_set_size_request(bar->tipPicture, gdk_paintable_get_intrinsic_width(picture) / scale,
                                gdk_paintable_get_intrinsic_height(picture) / scale);
    gtk_label_set_text(GTK_LABEL(bar->tipText), text.c_str());
    gtk_tooltip_set_custom(tooltip, bar->tip);
    return TRUE;
}

void on_leave(GtkEventControllerMotion*, gpointer data) {
    auto* bar = static_cast<SeekBar*>(data);
    bar->pointerX = bar->pointerY = -1;
    show_hover(bar);
}

void bar_dispose(GObject* object) {
    auto* bar = reinterpret_cast<SeekBar*>(object);
    if (bar->trough) gtk_widget_unparent(bar->trough);
    bar->trough = bar->highlight = bar->slider = nullptr;
    if (bar->tip) g_object_unref(bar->tip);
    bar->tip = bar->tipPicture = bar->tipText = nullptr;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->dispose(object);
}

void bar_finalize(GObject* object) {
    using std::string;
    using chapter_list = std::vector<seek_bar_chapter>;
    reinterpret_cast<SeekBar*>(object)->valueText.~string();
    reinterpret_cast<SeekBar*>(object)->chapters.~chapter_list();
    reinterpret_cast<SeekBar*>(object)->preview.~seek_bar_preview();
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void bar_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int*, int*) {
    gtk_widget_measure(as_bar(widget)->trough, orientation, -1, minimum, natural, nullptr, nullptr);
}

void bar_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    gtk_widget_snapshot_child(widget, as_bar(widget)->trough, snapshot);
}

void bar_size_allocate(GtkWidget* widget, int width, int height, int) {
    SeekBar* bar = as_bar(widget);
    int troughHeight = 0;
    gtk_widget_measure(bar->trough, GTK_ORIENTATION_VERTICAL, width, &troughHeight, nullptr, nullptr, nullptr);
    GtkAllocation trough{0, (height - troughHeight) / 2, width, troughHeight};
    gtk_widget_size_allocate(bar->trough, &trough, -1);
}

void bar_class_init(gpointer klass, gpointer) {
    G_OBJECT_CLASS(klass)->dispose = &bar_dispose;
    G_OBJECT_CLASS(klass)->finalize = &bar_finalize;
    auto* widget = GTK_WIDGET_CLASS(klass);
    widget->measure = &bar_measure;
    widget->size_allocate = &bar_size_allocate;
    // GtkRange's own drawing is left out.
    widget->snapshot = &bar_snapshot;
    GTK_RANGE_CLASS(klass)->change_value = &bar_change_value;
    gtk_widget_class_set_css_name(widget, "scale");
    gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_SLIDER);
}

// GtkScale's own trough stays hidden, and its pointer gestures go: the bar has its own. Its key
// bindings (the class's shortcuts; Up and Page Up go forward on a scale) stay.
void keep_only_the_range_keys(GtkWidget* widget) {
    gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        gtk_widget_set_visible(child, FALSE);
    std::vector<GtkEventController*> controllers;
    GListModel* model = gtk_widget_observe_controllers(widget);
    for (guint index = 0; index < g_list_model_get_n_items(model); ++index) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(model, index));
        if (!GTK_IS_SHORTCUT_CONTROLLER(controller)) controllers.push_back(controller);
        g_object_unref(controller);
    }
    g_object_unref(model);
    for (GtkEventController* controller : controllers) gtk_widget_remove_controller(widget, controller);
}

void bar_instance_init(GTypeInstance* instance, gpointer) {
    auto* bar = reinterpret_cast<SeekBar*>(instance);
    auto* widget = GTK_WIDGET(instance);
    bar->value = 0;
    bar->upper = 0;
    bar->dragFrom = 0;
    bar->pointerX = bar->pointerY = -1;
    new (&bar->valueText) std::string{};
    new (&bar->chapters) std::vector<seek_bar_chapter>{};
    new (&bar->preview) seek_bar_preview{};
    bar->tip = bar->tipPicture = bar->tipText = nullptr;
    keep_only_the_range_keys(widget);
    gtk_range_set_adjustment(GTK_RANGE(widget), gtk_adjustment_new(0, 0, 0, step_seconds, page_seconds, 0));
    g_signal_connect(widget, "value-changed", G_CALLBACK(&on_range_value_changed), nullptr);
    gtk_widget_add_css_class(widget, "horizontal");
    bar->trough = new_part("trough", widget);
    bar->highlight = new_part("highlight", bar->trough);
    bar->slider = new_part("slider", bar->trough);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(&on_drag_begin), bar);
    g_signal_connect(drag, "drag-update", G_CALLBACK(&on_drag_update), bar);
    g_signal_connect(drag, "drag-end", G_CALLBACK(&on_drag_end), bar);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(scroll, "scroll", G_CALLBACK(&on_scroll), bar);
    gtk_widget_add_controller(widget, scroll);

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(&on_motion), bar);
    g_signal_connect(motion, "leave", G_CALLBACK(&on_leave), bar);
    gtk_widget_add_controller(widget, motion);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(&on_query_tooltip), nullptr);

    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_MIN, 0.0,
                                   GTK_ACCESSIBLE_PROPERTY_VALUE_MAX, 0.0, GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, 0.0, -1);
}

// A widget type of these sizes and initialisers, registered once.
template <typename Instance, typename Class>
GType widget_type(GType parent, char const* name, GClassInitFunc class_init, GInstanceInitFunc instance_init) {
    GTypeInfo info{};
    info.class_size = sizeof(Class);
    info.class_init = class_init;
    info.instance_size = sizeof(Instance);
    info.instance_init = instance_init;
    return g_type_register_static(parent, name, &info, GTypeFlags{});
}

GType seek_bar_part_get_type() {
    static GType type =
        widget_type<SeekBarPart, SeekBarPartClass>(GTK_TYPE_WIDGET, "TavolinquesterSeekBarPart", &part_class_init, nullptr);
    return type;
}

GType seek_bar_get_type() {
    static GType type =
        widget_type<SeekBar, SeekBarClass>(GTK_TYPE_SCALE, "TavolinquesterSeekBar", &bar_class_init, &bar_instance_init);
    return type;
}

}  // namespace

GtkWidget* seek_bar_new() { return GTK_WIDGET(g_object_new(seek_bar_get_type(), nullptr)); }

void seek_bar_set_upper(GtkWidget* widget, double upper) {
    SeekBar* bar = as_bar(widget);
    upper = std::max(0.0, upper);
    if (upper == bar->upper) return;
    bar->upper = upper;
    gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_VALUE_MAX, upper, -1);
    double value = std::min(bar->value, upper);
    bar->value = -1;  // drawn anew at the new scale even where the value stays
    set_value(bar, value);
}

double seek_bar_get_upper(GtkWidget* widget) { return as_bar(widget)->upper; }

void seek_bar_set_value(GtkWidget* widget, double value) { set_value(as_bar(widget), value); }

double seek_bar_get_value(GtkWidget* widget) { return as_bar(widget)->value; }

void seek_bar_set_chapters(GtkWidget* widget, std::vector<seek_bar_chapter> chapters) {
    SeekBar* bar = as_bar(widget);
    if (chapters == bar->chapters) return;
    bar->chapters = std::move(chapters);
    describe(bar);
    gtk_widget_queue_draw(bar->trough);
}

void seek_bar_set_preview(GtkWidget* widget, seek_bar_preview preview) { as_bar(widget)->preview = std::move(preview); }

void seek_bar_preview_ready(GtkWidget* widget) { gtk_widget_trigger_tooltip_query(widget); }

}  // namespace platform::desktop
