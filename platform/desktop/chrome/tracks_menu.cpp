/*
 * Keeps a menu button whose popover offers the chapters, tracks, speeds and switches of one media
 * element, and passes on what is chosen. rebuild() makes the widgets from the element and the
 * queue, and show_choices() sets their marks and texts to what those report. on_toggled() goes the
 * other way, from a button to the element or the queue, while changed() and follow() bring news
 * from outside back to the marks. Setting a mark raises the same signal as a click, so updating_
 * is true while the code sets marks itself, and on_toggled() then returns early.
 */
#include "platform/desktop/chrome/tracks_menu.h"

#include <algorithm>

#include "platform/desktop/accessible_label.h"
#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/chrome/track_labels.h"
#include "platform/desktop/media_actions.h"
#include "platform/desktop/queue_playback.h"
#include "platform/foundation/translation.h"
#include "platform/media/chapter_steps.h"

namespace platform::desktop {

namespace {

// The names under which rebuild() ties a kind and an index to a check button, so that the one
// handler on_toggled() can tell which choice it was called for.
constexpr char kind_key[] = "tavolinquester-choice-kind";
// Stored plus one: subtitles Off, index -1, is kept as 0 and the first track as 1. on_toggled()
// takes the one off again.
constexpr char index_key[] = "tavolinquester-choice-index";
// Counted from 1, because object data that was not set reads as 0 and so matches no kind.
enum class choice_kind { audio = 1, subtitle, speed, deinterlace, repeat, loudness, fill, chapter };

// A switch of its own, turned off by unchecking it; the others are one of a group.
bool is_switch(choice_kind kind) {
    return kind == choice_kind::deinterlace || kind == choice_kind::loudness || kind == choice_kind::fill;
}

// A long list of chapters scrolls within this height, so that the menu still fits the window.
constexpr int tallest_chapter_list = 240;

// The order of the Repeat choices. A button's index points into this array, both when it is chosen
// and when show_choices() marks the current mode.
constexpr repeat_mode repeat_modes[] = {repeat_mode::off, repeat_mode::this_entry, repeat_mode::all};

// A snapshot of what the sections are made from, compared by changed() to tell whether a rebuild
// is needed. The leading letter keeps the lists apart: an untitled audio track gives "aTrack 1", a
// subtitle track "sTrack 1", so one turning into the other counts as a change. The last two
// entries stand for the sections that depend on there being video or audio.
std::vector<std::string> labels_of(media::MediaElement const& element) {
    std::vector<std::string> labels;
    auto const& chapters = element.Chapters();
    for (std::size_t i = 0; i < chapters.size(); ++i)
        labels.push_back("c" + chapter_label(chapters[i], static_cast<int>(i)));
    auto const& audio = element.AudioTracks();
    for (std::size_t i = 0; i < audio.size(); ++i) labels.push_back("a" + track_label(audio[i], static_cast<int>(i)));
    auto const& subtitles = element.SubtitleTracks();
    for (std::size_t i = 0; i < subtitles.size(); ++i)
        labels.push_back("s" + track_label(subtitles[i], static_cast<int>(i)));
    if (element.description().hasVideo) labels.push_back("video");
    if (element.description().hasAudio) labels.push_back("audio");
    return labels;
}

}  // namespace

// The signal handlers get this object as a plain pointer, so it has to stay where it is for as
// long as its widgets can send signals. The widget that takes the focus after a choice is kept as
// a plain pointer too, with no reference taken here.
tracks_menu::tracks_menu(com_ptr<media::MediaElement> element, GtkWidget* after_choice)
    : element_{std::move(element)},
      afterChoice_{after_choice},
      button_{gtk_menu_button_new()},
      popover_{gtk_popover_new()} {
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    // The icon says nothing the button's name does not.
    gtk_box_append(GTK_BOX(content),
                   GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "icon-name", "media-view-subtitles-symbolic",
                                           "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, nullptr)));
    label_ = gtk_label_new("");
    gtk_widget_add_css_class(label_, "numeric");
    // Hidden until show_choices() finds a speed other than 1.
    gtk_widget_set_visible(label_, FALSE);
    gtk_box_append(GTK_BOX(content), label_);
    gtk_menu_button_set_child(GTK_MENU_BUTTON(button_), content);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button_), popover_);
    gtk_widget_add_css_class(button_, "flat");
    // A click on the button does not move the keyboard focus to it.
    gtk_widget_set_focus_on_click(button_, FALSE);
    gtk_widget_set_tooltip_text(button_, foundation::translated("Tracks and speed"));
    accessible_label(button_, foundation::translated("Tracks and speed"));
    // Capture phase: a check button would take an arrow key as choosing itself, and close the menu.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(&tracks_menu::on_key), this);
    gtk_widget_add_controller(popover_, keys);
    // Comes last, because it fills popover_ and, through show_choices(), writes to label_; both
    // must exist by then.
    rebuild();
}

// The box is not attached to anything yet: the caller adds the choices and then appends it to the
// popover's content, which sets the order of the sections.
GtkWidget* tracks_menu::section(char const* heading) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* title = gtk_label_new(heading);
    gtk_widget_add_css_class(title, "heading");
    gtk_widget_set_halign(title, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box), title);
    return box;
}

// One of a group is a radio item to a screen reader. It is not put in a GTK group: a grouped
// button chooses the next one on an arrow key, which would close the menu as the user looks
// through it. The menu keeps one of each group checked itself.
GtkWidget* tracks_menu::choice(GtkWidget* box, bool one_of_a_group, std::string const& label) {
    // The accessible role can't be changed once a widget has it, so it is given as the button is
    // constructed.
    GtkWidget* button = GTK_WIDGET(g_object_new(
        GTK_TYPE_CHECK_BUTTON, "label", label.c_str(), "accessible-role",
        one_of_a_group ? GTK_ACCESSIBLE_ROLE_RADIO : GTK_ACCESSIBLE_ROLE_CHECKBOX, nullptr));
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_box_append(GTK_BOX(box), button);
    g_signal_connect(button, "toggled", G_CALLBACK(&tracks_menu::on_toggled), this);
    // Buttons are recorded as they are made, and on_key() walks that record. Making them in
    // another order than they are laid out would send the arrows jumping about the menu.
    order_.push_back(button);
    return button;
}

// The short label, such as a plus sign, says little on its own, so the name serves as tooltip and
// as the text for a screen reader. A click runs the window's action by its name and does not pass
// through on_toggled(), so nothing here closes the menu.
GtkWidget* tracks_menu::action_button(char const* label, char const* action, char const* name) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button), action);
    gtk_widget_set_tooltip_text(button, name);
    accessible_label(button, name);
    order_.push_back(button);
    return button;
}

// Returns the empty text label, not the row: rebuild() keeps it and show_choices() writes the
// current delay into it. The label expands, which pushes the two buttons to the far end of the
// row.
GtkWidget* tracks_menu::delay_row(GtkWidget* box, char const* earlier_action, char const* earlier,
                                  char const* later_action, char const* later) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget* text = gtk_label_new("");
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_halign(text, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(row), text);
    gtk_box_append(GTK_BOX(row), action_button("\u2212", earlier_action, earlier));
    gtk_box_append(GTK_BOX(row), action_button("+", later_action, later));
    gtk_box_append(GTK_BOX(box), row);
    return text;
}

// The popover is made again only when the media's tracks change; a choice only moves the marks.
void tracks_menu::rebuild() {
    // The old widgets go when the popover gets its new content at the end, so the pointers to them
    // are dropped first. Sections that are not made this time leave their list empty or their
    // pointer null, and show_choices() relies on that to skip them.
    chapters_.clear();
    chapterShown_ = -1;
    audio_.clear();
    subtitles_.clear();
    speeds_.clear();
    repeats_.clear();
    deinterlace_ = nullptr;
    loudness_ = nullptr;
    fill_ = nullptr;
    aspect_ = nullptr;
    deinterlace_ = soundDelay_ = subtitleDelay_ = nullptr;
    order_.clear();
    // Taken from the same element state as the choices below, so that a later comparison in
    // changed() speaks for what the menu really shows.
    shown_ = labels_of(*element_);
    GtkWidget* sections = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    // The handler is already connected when a button is tagged, but a new check button starts
    // unchecked and no mark is set before show_choices(), so no signal comes without its tag.
    auto tag = [](GtkWidget* button, choice_kind kind, int index) {
        g_object_set_data(G_OBJECT(button), kind_key, GINT_TO_POINTER(static_cast<int>(kind)));
        g_object_set_data(G_OBJECT(button), index_key, GINT_TO_POINTER(index + 1));
    };
    // First, as the media's own outline: a choice plays from that chapter's start.
    auto const& chapters = element_->Chapters();
    // Choosing a chapter means seeking, so media that can't seek gets no list; chapters_ then
    // stays empty and follow() has nothing to do.
    if (!chapters.empty() && element_->description().canSeek) {
        GtkWidget* box = section(foundation::translated("Chapters"));
        GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            GtkWidget* button = choice(list, true, chapter_label(chapters[i], static_cast<int>(i)));
            tag(button, choice_kind::chapter, static_cast<int>(i));
            chapters_.push_back(button);
        }
        GtkWidget* scrolled = gtk_scrolled_window_new();
        // No scrolling sideways, so the list gets the width its labels ask for. With the natural
        // height passed on, a short list takes just the room it needs, and scrolling starts at the
        // maximum height.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
        gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), tallest_chapter_list);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list);
        gtk_box_append(GTK_BOX(box), scrolled);
        gtk_box_append(GTK_BOX(sections), box);
    }
    auto const& audio = element_->AudioTracks();
    // A single audio track leaves nothing to choose, so the section starts at two.
    if (audio.size() > 1) {
        GtkWidget* box = section(foundation::translated("Audio"));
        for (std::size_t i = 0; i < audio.size(); ++i) {
            GtkWidget* button =
                choice(box, true, track_label(audio[i], static_cast<int>(i)));
            tag(button, choice_kind::audio, static_cast<int>(i));
            audio_.push_back(button);
        }
        gtk_box_append(GTK_BOX(sections), box);
    }
    auto const& subtitles = element_->SubtitleTracks();
    if (!subtitles.empty()) {
        GtkWidget* box = section(foundation::translated("Subtitles"));
        GtkWidget* off = choice(box, true, foundation::translated("Off"));
        // Off takes position 0 of subtitles_, which moves track i to position i + 1;
        // show_choices() adds the same one when it marks the current track.
        tag(off, choice_kind::subtitle, -1);
        subtitles_.push_back(off);
        for (std::size_t i = 0; i < subtitles.size(); ++i) {
            GtkWidget* button = choice(box, true, track_label(subtitles[i], static_cast<int>(i)));
            tag(button, choice_kind::subtitle, static_cast<int>(i));
            subtitles_.push_back(button);
        }
        gtk_box_append(GTK_BOX(sections), box);
    }
    if (element_->description().hasVideo) {
        // Under the subtitles (or where they would be): the file chooser, through the window's action.
        GtkWidget* load = gtk_button_new_with_label(foundation::translated("Load subtitle file…"));
        gtk_widget_add_css_class(load, "flat");
        gtk_widget_set_halign(load, GTK_ALIGN_START);
        gtk_widget_set_focus_on_click(load, FALSE);
        g_signal_connect(load, "clicked", G_CALLBACK(&tracks_menu::on_load_subtitles), this);
        // With subtitle tracks, their section was appended just above and is still the last child,
        // so the button joins it. Without them a section is made to hold the button. A section put
        // in between would take the button instead.
        GtkWidget* box = subtitles.empty() ? section(foundation::translated("Subtitles")) : nullptr;
        gtk_box_append(GTK_BOX(box ? box : gtk_widget_get_last_child(sections)), load);
        if (box) gtk_box_append(GTK_BOX(sections), box);
        order_.push_back(load);
    }
    GtkWidget* box = section(foundation::translated("Speed"));
    for (std::size_t i = 0; i < std::size(playback_speeds); ++i) {
        GtkWidget* button = choice(box, true, foundation::isolated(speed_text(playback_speeds[i])));
        // The index points into playback_speeds, from which on_toggled() reads the rate again.
        tag(button, choice_kind::speed, static_cast<int>(i));
        speeds_.push_back(button);
    }
    gtk_box_append(GTK_BOX(sections), box);
    if (element_->description().hasAudio) {
        GtkWidget* sound = section(foundation::translated("Sound"));
        loudness_ = choice(sound, false, foundation::translated("Even out loudness"));
        tag(loudness_, choice_kind::loudness, 0);
        gtk_box_append(GTK_BOX(sections), sound);
    }
    if (element_->description().hasVideo) {
        GtkWidget* picture = section(foundation::translated("Picture"));
        deinterlace_ = choice(picture, false, foundation::translated("Deinterlace"));
        tag(deinterlace_, choice_kind::deinterlace, 0);
        fill_ = choice(picture, false, foundation::translated("Fill the window"));
        tag(fill_, choice_kind::fill, 0);
        // One button that steps through the aspect ratios as Shift+A does, naming the one shown; the
        // menu stays open for the next step.
        aspect_ = gtk_button_new_with_label("");
        gtk_widget_add_css_class(aspect_, "flat");
        gtk_widget_set_halign(aspect_, GTK_ALIGN_START);
        gtk_widget_set_focus_on_click(aspect_, FALSE);
        g_signal_connect(aspect_, "clicked", G_CALLBACK(&tracks_menu::on_next_aspect), this);
        gtk_box_append(GTK_BOX(picture), aspect_);
        order_.push_back(aspect_);
        gtk_box_append(GTK_BOX(sections), picture);
    }
    // How late the sound and the subtitles come against the picture, as the keys move them.
    bool hasAudio = element_->description().hasAudio;
    // Either delay is enough for the section, and the reset button comes with it once, whichever
    // rows are there.
    if (hasAudio || !subtitles.empty()) {
        GtkWidget* sync = section(foundation::translated("Sync"));
        if (hasAudio)
            soundDelay_ = delay_row(sync, "win.sound-earlier", foundation::translated("Move the sound 0.1 s earlier"),
                                    "win.sound-later", foundation::translated("Move the sound 0.1 s later"));
        if (!subtitles.empty())
            subtitleDelay_ =
                delay_row(sync, "win.subtitles-earlier", foundation::translated("Move the subtitles 0.1 s earlier"),
                          "win.subtitles-later", foundation::translated("Move the subtitles 0.1 s later"));
        std::string again = foundation::translated("Sound and subtitles in time again");
        GtkWidget* reset = action_button(again.c_str(), "win.reset-sync", again.c_str());
        gtk_widget_set_halign(reset, GTK_ALIGN_START);
        gtk_box_append(GTK_BOX(sync), reset);
        gtk_box_append(GTK_BOX(sections), sync);
    }
    // What plays after this media: the queue's repeat mode, the same as L and the right-click menu;
    // only while there is a queue, as media opened alone does not repeat.
    if (!queue_playback::get().queue().empty()) {
        GtkWidget* repeat = section(foundation::translated("Repeat"));
        for (std::size_t i = 0; i < std::size(repeat_modes); ++i) {
            // The labels are picked untranslated here and translated when the button is made.
            char const* label = repeat_modes[i] == repeat_mode::off          ? foundation::translatable("Off")
                                : repeat_modes[i] == repeat_mode::this_entry ? foundation::translatable("This one")
                                                                             : foundation::translatable("The whole queue");
            GtkWidget* button = choice(repeat, true, foundation::translated(label));
            tag(button, choice_kind::repeat, static_cast<int>(i));
            repeats_.push_back(button);
        }
        gtk_box_append(GTK_BOX(sections), repeat);
    }
    // Replaces the content of an earlier build, and with it the buttons forgotten at the top.
    gtk_popover_set_child(GTK_POPOVER(popover_), sections);
    show_choices();
}

// Reads the state afresh from the element and the queue, so it also puts right a mark that a click
// changed but that does not match what plays. The flag must cover all the marks set here: without
// it each change would come back to on_toggled() as a choice of the user's.
void tracks_menu::show_choices() {
    updating_ = true;
    // Checks the button at the chosen position and unchecks the rest. A position past the end
    // checks none, and an empty list is left alone.
    auto mark = [](std::vector<GtkWidget*> const& buttons, std::size_t chosen) {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            gtk_check_button_set_active(GTK_CHECK_BUTTON(buttons[i]), i == chosen);
    };
    chapterShown_ = media::chapter_at(element_->Chapters(), element_->Position());
    // An index of -1 turns into the largest size_t here, which equals no button's position, so no
    // chapter is checked.
    mark(chapters_, static_cast<std::size_t>(chapterShown_));
    mark(audio_, static_cast<std::size_t>(element_->AudioTrackIndex()));
    // -1 gives 0, the Off button; track 2 gives 3.
    mark(subtitles_, static_cast<std::size_t>(element_->SubtitleTrackIndex() + 1));
    double rate = element_->PlaybackRate();
    // Starts one past the last speed, so a rate that equals none of the listed ones leaves the
    // whole group unchecked.
    std::size_t speed = std::size(playback_speeds);
    for (std::size_t i = 0; i < std::size(playback_speeds); ++i)
        if (playback_speeds[i] == rate) speed = i;
    mark(speeds_, speed);
    auto repeat = std::find(std::begin(repeat_modes), std::end(repeat_modes), queue_playback::get().repeat());
    // A mode missing from the array would give its length, 3, which again marks nothing.
    mark(repeats_, static_cast<std::size_t>(repeat - std::begin(repeat_modes)));
    if (deinterlace_) gtk_check_button_set_active(GTK_CHECK_BUTTON(deinterlace_), element_->IsDeinterlacing());
    if (loudness_) gtk_check_button_set_active(GTK_CHECK_BUTTON(loudness_), element_->EvensLoudness());
    if (fill_) gtk_check_button_set_active(GTK_CHECK_BUTTON(fill_), element_->FillsArea());
    if (aspect_) gtk_button_set_label(GTK_BUTTON(aspect_), aspect_text(element_->PictureAspect()).c_str());
    if (soundDelay_) gtk_label_set_text(GTK_LABEL(soundDelay_), sound_delay_text(element_->SoundDelay()).c_str());
    if (subtitleDelay_)
        gtk_label_set_text(GTK_LABEL(subtitleDelay_), subtitle_delay_text(element_->SubtitleDelay()).c_str());
    updating_ = false;
    gtk_label_set_text(GTK_LABEL(label_), foundation::isolated(speed_text(rate)).c_str());
    // At the usual speed the button shows its icon alone.
    gtk_widget_set_visible(label_, rate != 1);
}

void tracks_menu::changed(std::u16string_view property) {
    // The media's tracks, or whether it has video (known once it opened, gone with it).
    if (property == u"Tracks" || property == u"CurrentState") {
        // Both properties can change while the tracks stay the same. The labels are compared so
        // that the popover then stays open and keeps its focus, with just the marks brought up to
        // date.
        if (labels_of(*element_) != shown_) {
            // Closed first, as the rebuild replaces the very buttons the user may be looking
            // through.
            gtk_popover_popdown(GTK_POPOVER(popover_));
            rebuild();
        } else {
            show_choices();
        }
    } else if (property == u"Queue" && repeats_.empty() != queue_playback::get().queue().empty()) {
        // Reached when the queue has gained its first entry or lost its last, so that the Repeat
        // section has to appear or go. Any other change of the queue falls through to the next
        // branch, which moves the marks.
        gtk_popover_popdown(GTK_POPOVER(popover_));
        rebuild();
    } else if (property == u"PlaybackRate" || property == u"IsDeinterlacing" || property == u"Queue" ||
               property == u"EvensLoudness" || property == u"FillsArea" || property == u"PictureAspect" ||
               property == u"SoundDelay" || property == u"SubtitleDelay") {
        show_choices();
    }
}

// Compares the chapter at this position with the one last marked and touches the buttons just when
// they differ, so it costs little to call often. The position is in microseconds, like the chapter
// starts on_toggled() passes in.
void tracks_menu::follow(std::int64_t position) {
    if (chapters_.empty()) return;
    int playing = media::chapter_at(element_->Chapters(), position);
    if (playing == chapterShown_) return;
    chapterShown_ = playing;
    updating_ = true;
    for (std::size_t i = 0; i < chapters_.size(); ++i)
        gtk_check_button_set_active(GTK_CHECK_BUTTON(chapters_[i]), static_cast<int>(i) == playing);
    updating_ = false;
}

// The arrows look through the choices, from one section into the next, without choosing; Space
// or Enter chooses, Esc closes (the popover's own keys).
gboolean tracks_menu::on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
    auto* self = static_cast<tracks_menu*>(data);
    // Left and Right go the same way, as in a group of radio buttons (they would choose too).
    auto is = [keyval](std::initializer_list<guint> keys) {
        return std::find(keys.begin(), keys.end(), keyval) != keys.end();
    };
    int step = is({GDK_KEY_Down, GDK_KEY_KP_Down, GDK_KEY_Right, GDK_KEY_KP_Right})  ? 1
               : is({GDK_KEY_Up, GDK_KEY_KP_Up, GDK_KEY_Left, GDK_KEY_KP_Left}) ? -1
                                                                                 : 0;
    // Other keys go on to the focused button and the popover, which handle Space, Enter and Esc.
    if (step == 0 || self->order_.empty()) return FALSE;
    auto const& order = self->order_;
    auto at = std::find_if(order.begin(), order.end(), [](GtkWidget* choice) { return gtk_widget_has_focus(choice); });
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(order.size());
    // Wraps round at both ends. With 5 entries, Up from the first gives (0 - 1 + 5) % 5 = 4, the
    // last, and Down from the last gives (4 + 1 + 5) % 5 = 0. The count is added because -1 % 5 is
    // -1 in C++. When no entry has the focus, Down starts at the first and Up at the last.
    std::ptrdiff_t next = at == order.end() ? (step > 0 ? 0 : count - 1) : (at - order.begin() + step + count) % count;
    gtk_widget_grab_focus(order[static_cast<std::size_t>(next)]);
    // The key stops here, before the check button sees it.
    return TRUE;
}

void tracks_menu::on_load_subtitles(GtkButton*, gpointer data) {
    auto* self = static_cast<tracks_menu*>(data);
    gtk_popover_popdown(GTK_POPOVER(self->popover_));
    gtk_widget_grab_focus(self->afterChoice_);
    // The action is looked up from the menu button and its ancestors, so it does not depend on the
    // popover that has just closed.
    gtk_widget_activate_action(self->button_, "win.load-subtitles", nullptr);
}

void tracks_menu::on_next_aspect(GtkButton*, gpointer data) {
    auto* self = static_cast<tracks_menu*>(data);
    // The popover is left open, and the button's new text comes when changed() hears of
    // "PictureAspect".
    next_aspect(*self->element_);
}

void tracks_menu::on_toggled(GtkCheckButton* button, gpointer data) {
    auto* self = static_cast<tracks_menu*>(data);
    auto kind = static_cast<choice_kind>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kind_key)));
    // Marks set by the code itself end here; what follows is for the user's own choices.
    if (self->updating_) return;
    // A switch (deinterlacing, loudness, filling) is turned off by unchecking it; the other choices by
    // checking another (choosing the checked one again keeps it).
    bool active = gtk_check_button_get_active(button);
    // A choice made, the menu closes, as menus do, and the keys act on playback again.
    gtk_popover_popdown(GTK_POPOVER(self->popover_));
    gtk_widget_grab_focus(self->afterChoice_);
    int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), index_key)) - 1;
    // A chapter chosen plays from its start, the one playing too.
    if (kind == choice_kind::chapter) {
        auto const& chapters = self->element_->Chapters();
        // The list is read from the element again, so the index is checked against its present
        // length and not the one the menu was built for.
        if (index >= 0 && static_cast<std::size_t>(index) < chapters.size()) {
            seek_to(*self->element_, chapters[static_cast<std::size_t>(index)].startMicroseconds);
            // Moves the mark to the chosen chapter by its start time, without waiting for playback
            // to report a position.
            self->follow(chapters[static_cast<std::size_t>(index)].startMicroseconds);
        }
        // Clicking the checked chapter unchecks it, and follow() returns early when the chapter is
        // the one it last marked. This sets the marks again from the element's position.
        self->show_choices();
        return;
    }
    // A click on the checked button of a group unchecks it and arrives here. The mark is put back
    // and the element hears nothing, so a group can't be left empty by hand.
    if (!active && !is_switch(kind)) {
        self->show_choices();
        return;
    }
    // The others of its group unchecked; before the element hears of the choice (it may
    // answer later, with "Tracks").
    auto* group = kind == choice_kind::audio ? &self->audio_ : kind == choice_kind::subtitle ? &self->subtitles_
                  : kind == choice_kind::speed ? &self->speeds_
                  : kind == choice_kind::repeat ? &self->repeats_ : nullptr;
    // Unchecking the others raises their signals too. Unguarded, the first of them would reach the
    // branch above, and show_choices() would bring the old mark back, as the element does not know
    // of the new choice yet.
    self->updating_ = true;
    if (group)
        for (GtkWidget* other : *group)
            if (other != GTK_WIDGET(button)) gtk_check_button_set_active(GTK_CHECK_BUTTON(other), FALSE);
    self->updating_ = false;
    switch (kind) {
        case choice_kind::audio: choose_audio(*self->element_, index); break;
        // Off arrives as -1 and is passed on as such; speed and repeat use the index to read an
        // array and so rule out a negative one first.
        case choice_kind::subtitle: choose_subtitles(*self->element_, index); break;
        case choice_kind::speed:
            if (index >= 0) self->element_->PlaybackRate(playback_speeds[static_cast<std::size_t>(index)]);
            break;
        // The switches pass on their new state, as unchecking one is a choice as well.
        case choice_kind::deinterlace: self->element_->IsDeinterlacing(active); break;
        case choice_kind::loudness: self->element_->EvensLoudness(active); break;
        case choice_kind::fill: self->element_->FillsArea(active); break;
        case choice_kind::repeat:
            if (index >= 0) queue_playback::get().repeat(repeat_modes[static_cast<std::size_t>(index)]);
            break;
        // Chapters have returned further up; the case is listed so that the switch names each
        // kind.
        case choice_kind::chapter: break;
    }
}

}  // namespace platform::desktop
