#include "platform/desktop/presenters/media_element_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

#include "platform/desktop/chrome/playback_actions.h"
#include "platform/desktop/chrome/track_labels.h"
#include "platform/desktop/media_actions.h"
#include "platform/desktop/picture/screenshot_file.h"
#include "platform/desktop/picture/screenshot_picture.h"
#include "platform/desktop/picture/video_paintable.h"
#include "platform/desktop/session/state_store.h"
#include "platform/desktop/session/track_memory.h"
#include "platform/desktop/session/window_title.h"
#include "platform/desktop/sound/sdl_audio_sink.h"
#include "platform/foundation/translation.h"
#include "platform/media/sync_offsets.h"
#include "platform/media/chapter_steps.h"
#include "platform/storage/file_open_picker.h"

namespace platform::desktop {

namespace {

// What a screenshot takes to its worker thread, and what it brings back.
struct screenshot_job {
    media::timed_sample picture;
    std::vector<media::timed_sample> standing;
    subtitle_look look;
    std::string media;  // what the file is named after
    std::weak_ptr<media_element_presenter*> alive;
    std::string said;  // where it went, or why it did not
};

// The media's name for a file: its title, or its file's name without the extension.
std::string named_for_file(media::MediaDescription const& description) {
    std::string name = media_title(description);
    if (!description.title.empty()) return name;
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 6) name.resize(dot);
    return name;
}

// On a thread of its own: the picture made again at its own size, drawn on and written.
void save_on_worker(screenshot_job* job) {
    auto fail = [&](std::string const& why) {
        job->said = foundation::translated_with("The screenshot could not be saved: %s", {why});
    };
    media::timed_sample own;
    if (auto again = job->picture.sample.try_as<media::IMediaStreamSampleAtOwnSize>()) {
        if (failed(again->GetAtOwnSize(own.sample.put())) || failed(own.sample->GetInfo(&own.info))) {
            (void)GetRestrictedErrorInfo();
            own = {};
        }
    }
    if (!own.sample) {
        fail(foundation::translated("the picture could not be made again at the video's size."));
    } else if (auto image = screenshot_picture(own, job->standing, job->look); !image) {
        fail(foundation::translated("the picture's pixels could not be read."));
    } else {
        std::string name = screenshot_name(job->media, own.info.timeMicroseconds, foundation::translated("Screenshot"));
        try {
            auto path = write_new_file(screenshot_folder(), name, [&](int descriptor) {
                struct target {
                    int descriptor;
                    int error = 0;
                } into{descriptor};
                auto write = [](void* closure, unsigned char const* bytes, unsigned int length) {
                    auto* to = static_cast<target*>(closure);
                    while (length > 0) {
                        ssize_t written = ::write(to->descriptor, bytes, length);
                        if (written < 0 && errno == EINTR) continue;
                        if (written <= 0) {
                            to->error = written < 0 ? errno : ENOSPC;
                            return CAIRO_STATUS_WRITE_ERROR;
                        }
                        bytes += written;
                        length -= static_cast<unsigned int>(written);
                    }
                    return CAIRO_STATUS_SUCCESS;
                };
                bool done = cairo_surface_write_to_png_stream(image.get(), write, &into) == CAIRO_STATUS_SUCCESS;
                errno = done ? 0 : (into.error ? into.error : ENOMEM);
                return done;
            });
            job->said = foundation::translated_with("Screenshot saved to %s", {path.string()});
        } catch (file_failure const& error) {
            job->said = foundation::translated_with("The screenshot could not be saved to %s: %s",
                                                    {error.path.string(), g_strerror(error.code().value())});
        }
    }
}

constexpr char presenter_key[] = "tavolinquester-media-element-presenter";

// Media this long or longer starts again where it was left, unless that is near its start or end.
constexpr std::int64_t resumable_length = 120'000'000;  // microseconds
constexpr std::int64_t resume_margin = 10'000'000;
constexpr guint start_over_seconds = 8;
// How long frames are followed after a seek while paused: the engine is there well before.
constexpr std::int64_t brief_follow_us = 1'000'000;
// Without a picture due, frames are looked at again this soon (video) or at the pace of the time
// played (sound only).
constexpr std::int64_t look_again_us = 50'000;
constexpr std::int64_t time_played_us = 200'000;

}  // namespace

media_element_presenter::media_element_presenter(com_ptr<media::MediaElement> const& element)
    : presenter{element, gtk_overlay_new()},
      element_{element},
      feedback_{GTK_OVERLAY(widget())},
      subtitles_{GTK_OVERLAY(widget())},
      controls_{element, widget(), picture_.widget()},
      screen_{picture_.widget()} {
    GtkWidget* overlay = widget();
    GtkWidget* area = picture_.widget();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), area);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls_.widget());
    gtk_widget_set_focusable(area, TRUE);
    accessible_label(area, foundation::translated("Media"));
    gtk_widget_set_hexpand(overlay, TRUE);
    gtk_widget_set_vexpand(overlay, TRUE);
    g_object_set_data(G_OBJECT(overlay), presenter_key, this);
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(&media_element_presenter::on_layout), this);
    // The first picture after an open or a seek is shown as soon as it is there, not at the next frame.
    media_->pictures()->on_push([alive = std::weak_ptr<media_element_presenter*>{alive_}](bool at_once) {
        ui_dispatcher::main().post([alive, at_once] {
            auto self = alive.lock();
            if (!self || (*self)->element_->CurrentState() == media::MediaElementState::Closed) return;
            // A picture to show at once (also while paused, when no frames are followed: the picture a
            // seek went to); another may be due before the time the frames were followed to.
            std::int64_t now = g_get_monotonic_time();
            if (at_once)
                if (auto change = (*self)->media_->pictures()->take(now)) (*self)->show(*change);
            if (!(*self)->following_)
                (*self)->between_frames(now);
            else
                (*self)->follow_next();
        });
    });
    // "Start over" sits above the bar's far end: its right, or its left in a right-to-left window.
    startOver_ = gtk_button_new_with_label(foundation::translated("Start over"));
    gtk_widget_add_css_class(startOver_, "osd");
    gtk_widget_set_halign(startOver_, GTK_ALIGN_END);
    gtk_widget_set_valign(startOver_, GTK_ALIGN_END);
    gtk_widget_set_margin_end(startOver_, 12);
    gtk_widget_set_margin_bottom(startOver_, 72);
    gtk_widget_set_visible(startOver_, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), startOver_);
    startOverClicked_ = connect<&media_element_presenter::on_start_over>(startOver_, "clicked", this);
    // The volume and mute of the last run.
    player_state const& kept = state_store::get().state();
    element->Volume(kept.volume);
    element->IsMuted(kept.muted);
    element->EvensLoudness(kept.even_loudness);
    controls_.changed(u"Volume");  // the bar was made before
    controls_.changed(u"IsMuted");
    follow_sound_device();
    element->output(media_);
    watch();
    queue_playback::get().follow(element);
    // The queue's repeat mode, said over the picture as it changes, from whatever changed it.
    queueWatch_ = queue_playback::get().watch([this] {
        controls_.changed(u"Queue");
        auto mode = queue_playback::get().repeat();
        if (mode == shownRepeat_) return;
        shownRepeat_ = mode;
        feedback_.notice(foundation::translated(repeat_mode_text(mode)), 2);
    });
}

media_element_presenter::~media_element_presenter() {
    queue_playback::get().unwatch(queueWatch_);
    remember_place();
    offer_start_over(false);
    media_->pictures()->on_push(nullptr);
    frames_.stop();
    if (layoutIdle_) g_source_remove(layoutIdle_);
    g_signal_handlers_disconnect_by_data(widget(), this);
    // The widget may outlive the presenter for a moment inside its parent: it must not lead back here.
    g_object_set_data(G_OBJECT(widget()), presenter_key, nullptr);
}

media_element_presenter* media_element_presenter::of(GtkWidget* widget) noexcept {
    return static_cast<media_element_presenter*>(g_object_get_data(G_OBJECT(widget), presenter_key));
}

void media_element_presenter::toggle_play() { desktop::toggle_play(*element_); }

void media_element_presenter::seek_by(std::int64_t microseconds) { desktop::seek_by(*element_, microseconds); }

// A step seeks to the picture next to the one shown: to the end of the one shown, or to just before
// it. The source lands precisely, decoding from the key frame before, and a seek while paused shows
// the picture it lands on and nothing between.
void media_element_presenter::step_frame(int direction) {
    if (!element_->description().hasVideo) return;
    auto state = element_->CurrentState();
    bool playing = state == media::MediaElementState::Playing || state == media::MediaElementState::Buffering;
    if (playing) element_->Pause();
    if ((playing && direction > 0) || !shown_.sample) return;
    std::int64_t length = std::max<std::int64_t>(shown_.info.durationMicroseconds, 1);
    std::int64_t from = stepTo_.value_or(shown_.info.timeMicroseconds);
    std::int64_t to = direction > 0 ? from + length : from - 1;
    std::int64_t end = element_->NaturalDuration();
    if (to < 0 || (end > 0 && to >= end)) return;  // no picture lies there
    stepTo_ = direction > 0 ? to : from - length;
    desktop::seek_to(*element_, to);
}

void media_element_presenter::save_screenshot(bool with_subtitles) {
    if (!element_->description().hasVideo || !shown_.sample) {
        feedback_.notice(foundation::translated("There is no picture to save yet."));
        return;
    }
    auto* job = new screenshot_job{};
    job->picture = shown_;
    if (with_subtitles)
        job->standing = media_->subtitles()->at(media_->pictures()->clock().at_time(g_get_monotonic_time()));
    gchar* font = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &font, nullptr);
    job->look.font = font ? font : "Sans";
    g_free(font);
    GtkWidget* area = picture_.widget();
    double areaWidth = gtk_widget_get_width(area), areaHeight = gtk_widget_get_height(area);
    if (shownWidth_ > 0 && shownHeight_ > 0 && areaWidth > 0 && areaHeight > 0)
        job->look.shown_height =
            picture_bounds(areaWidth, areaHeight, shownWidth_, shownHeight_, gtk_widget_get_scale_factor(area))
                .size.height;
    job->media = named_for_file(element_->description());
    job->alive = alive_;
    // A thread of its own, and the answer through the UI queue: hand-overs the sanitizers see, as
    // GLib's thread pool's are not. A screenshot is written in a moment; nothing waits for it.
    std::thread{[job = std::unique_ptr<screenshot_job>{job}] {
        save_on_worker(job.get());
        ui_dispatcher::main().post([alive = job->alive, said = job->said] {
            if (auto self = alive.lock()) (*self)->feedback_.notice(said);
        });
    }}.detach();
}

bool media_element_presenter::step_chapter(bool forward) {
    auto const& chapters = element_->Chapters();
    auto state = element_->CurrentState();
    if (chapters.empty() || state == media::MediaElementState::Closed || state == media::MediaElementState::Opening)
        return false;
    if (!element_->description().canSeek) return true;
    std::int64_t position = element_->Position();
    auto target = forward ? media::next_chapter_start(chapters, position) : media::previous_chapter_start(chapters, position);
    if (!target) return true;  // on from the last chapter: it plays to its end
    desktop::seek_to(*element_, *target);
    if (int index = media::chapter_at(chapters, *target); index >= 0)
        tell(chapter_label(chapters[static_cast<std::size_t>(index)], index));
    return true;
}

void media_element_presenter::volume_by(double step) { desktop::volume_by(*element_, step); }

void media_element_presenter::toggle_mute() { desktop::toggle_mute(*element_); }

void media_element_presenter::speed_by(int steps) {
    desktop::speed_by(*element_, steps);
    tell(foundation::translated_with("Speed: %s", {speed_text(element_->PlaybackRate())}));
}

void media_element_presenter::cycle_audio() { tell(desktop::cycle_audio(*element_)); }

void media_element_presenter::cycle_subtitles() { tell(desktop::cycle_subtitles(*element_)); }

void media_element_presenter::cycle_subtitles_back() { tell(desktop::cycle_subtitles_back(*element_)); }

void media_element_presenter::toggle_subtitles() { tell(desktop::toggle_subtitles(*element_, lastSubtitles_)); }

void media_element_presenter::toggle_deinterlacing() { tell(desktop::toggle_deinterlacing(*element_)); }

void media_element_presenter::toggle_loudness() { tell(desktop::toggle_loudness(*element_)); }

void media_element_presenter::toggle_fill() { tell(desktop::toggle_fill(*element_)); }

void media_element_presenter::next_aspect() { tell(desktop::next_aspect(*element_)); }

void media_element_presenter::sound_delay_by(int steps) {
    if (element_->CurrentState() == media::MediaElementState::Closed) return;
    keep_sound_delay(media::sync_offsets::moved(element_->SoundDelay(), steps));
    tell(sound_delay_text(element_->SoundDelay()));
}

void media_element_presenter::subtitle_delay_by(int steps) {
    if (element_->CurrentState() == media::MediaElementState::Closed) return;
    element_->SubtitleDelay(media::sync_offsets::moved(element_->SubtitleDelay(), steps));
    tell(subtitle_delay_text(element_->SubtitleDelay()));
}

void media_element_presenter::reset_sync() {
    if (element_->CurrentState() == media::MediaElementState::Closed) return;
    keep_sound_delay(0);
    element_->SubtitleDelay(0);
    tell(sound_delay_text(0) + "\n" + subtitle_delay_text(0));
}

// The delay goes with the device: headphones lag, the speakers do not. A device that is not there
// keeps nothing (the player plays silently then).
void media_element_presenter::follow_sound_device() {
    soundDevice_ = sdl_sound_device_name();
    element_->SoundDelay(soundDevice_.empty() ? 0 : state_store::get().state().sound_delay_of(soundDevice_));
}

void media_element_presenter::keep_sound_delay(std::int64_t delay) {
    element_->SoundDelay(delay);
    if (soundDevice_.empty()) return;
    state_store::get().state().sound_delay(soundDevice_, element_->SoundDelay());
    state_store::get().changed();
}

// What a key chose is said briefly at the top of the area.
void media_element_presenter::tell(std::string const& what) {
    if (!what.empty() && element_->CurrentState() != media::MediaElementState::Closed) feedback_.notice(what, 2);
}

// Said when not: subtitle files have nothing to go to then.
bool media_element_presenter::video_playing() {
    auto state = element_->CurrentState();
    if (state != media::MediaElementState::Closed && state != media::MediaElementState::Opening &&
        element_->description().hasVideo)
        return true;
    feedback_.notice(foundation::translated("A subtitle file needs a video playing first: open the video, then "
                                            "drop the subtitle file on it."));
    return false;
}

void media_element_presenter::add_subtitle_files(std::vector<std::string> const& paths, bool after_open) {
    if (after_open) {
        pendingSubtitles_ = paths;
        pendingOpening_ = element_->CurrentState() == media::MediaElementState::Opening;
        return;
    }
    if (!video_playing()) return;
    for (auto const& path : paths) {
        try {
            int index = element_->AddSubtitleFile(hstring::from_utf8(path));
            auto const& tracks = element_->SubtitleTracks();
            if (index >= 0 && static_cast<std::size_t>(index) < tracks.size())
                feedback_.notice(foundation::translated_with(
                    "Subtitles: %s", {track_label(tracks[static_cast<std::size_t>(index)], index)}));
        } catch (hresult_error const& error) {
            feedback_.notice(utf8(error.message()));
        }
    }
}

void media_element_presenter::load_subtitle_file() {
    if (!video_playing()) return;
    auto picker = make<storage::FileOpenPicker>();
    picker->SuggestedStartLocation(storage::PickerLocationId::VideosLibrary);
    for (char16_t const* type : {u".srt", u".ass", u".ssa", u".vtt", u".sub"}) picker->FileTypeFilter()->Append(type);
    auto pick = picker->PickSingleFileAsync();
    pick->Completed([alive = std::weak_ptr<media_element_presenter*>{alive_}](auto const& picked, AsyncStatus status) {
        auto self = alive.lock();
        if (!self || status == AsyncStatus::Canceled) return;
        try {
            auto file = picked->GetResults();
            if (file) (*self)->add_subtitle_files({utf8(file->Path())});
        } catch (hresult_error const& error) {
            (*self)->feedback_.notice(utf8(error.message()));
        }
    });
}

bool media_element_presenter::abandon_open() {
    if (element_->CurrentState() != media::MediaElementState::Opening) return false;
    element_->Stop();
    return true;
}

void media_element_presenter::changed(std::u16string_view property) {
    controls_.changed(property);
    if (property == u"Notice") feedback_.notice(utf8(element_->notice()));
    // Media with pictures shows them, not its cover.
    if (property == u"Cover") feedback_.cover(element_->description().hasVideo ? nullptr : element_->cover());
    // A seek while paused: frames are followed for a moment, until the engine got there.
    if (property == u"Position" && !following_ && element_->CurrentState() != media::MediaElementState::Closed) {
        briefly_ = true;
        follow_frames(true, false);
        briefUntil_ = g_get_monotonic_time() + brief_follow_us;
    }
    // Subtitles turned off by hand come back with the same track.
    if (property == u"Tracks" && element_->SubtitleTrackIndex() >= 0) lastSubtitles_ = element_->SubtitleTrackIndex();
    if (property == u"Tracks") choose_kept_tracks();
    if (property == u"FillsArea") picture_.fill(element_->FillsArea());
    if (property == u"EvensLoudness") {
        state_store::get().state().even_loudness = element_->EvensLoudness();
        state_store::get().changed();
    }
    if (property == u"Volume" || property == u"IsMuted") {
        player_state& kept = state_store::get().state();
        kept.volume = element_->Volume();
        kept.muted = element_->IsMuted();
        state_store::get().changed();
    }
    if (property != u"CurrentState") return;
    auto state = element_->CurrentState();
    // Another device may play this media's sound (headphones plugged in since): its own delay.
    if (state == media::MediaElementState::Opening) follow_sound_device();
    if (state == media::MediaElementState::Opening || state == media::MediaElementState::Closed) {
        remember_place();  // of the media before
        playing_.clear();
        tracksMedia_.clear();
        resumeChecked_ = false;
        offer_start_over(false);
    } else if (!resumeChecked_) {
        resumeChecked_ = true;
        remember_opened(element_->source().get());  // an address entered for it is kept now
        resume_where_left();
    }
    // Paused or stopped, nothing moves: no frame is followed (what a seek shows comes by itself).
    bool moving = state == media::MediaElementState::Opening || state == media::MediaElementState::Buffering ||
                  state == media::MediaElementState::Playing;
    briefly_ = false;
    follow_frames(moving, state == media::MediaElementState::Closed);
    if (!moving) between_frames(g_get_monotonic_time());
    // Once a new source opened and plays, the keys belong to it: the page's pane is closed by then.
    if (state == media::MediaElementState::Opening) {
        focusOnPlay_ = true;
    } else if (focusOnPlay_ && (state == media::MediaElementState::Playing || state == media::MediaElementState::Paused)) {
        focusOnPlay_ = false;
        gtk_widget_grab_focus(picture_.widget());
    } else if (state == media::MediaElementState::Closed) {
        focusOnPlay_ = false;
    }
    feedback_.state_changed(state, element_->description());
    screen_.follow(state, element_->description().hasVideo);
    // Subtitle files dropped with the media go to it once it opened; with a failed open, nowhere.
    if (!pendingSubtitles_.empty()) {
        if (state == media::MediaElementState::Opening) {
            pendingOpening_ = true;
        } else if (pendingOpening_ && state == media::MediaElementState::Closed) {
            pendingSubtitles_.clear();
        } else if (pendingOpening_ && state != media::MediaElementState::Stopped) {
            add_subtitle_files(std::exchange(pendingSubtitles_, {}));
        }
    }
    show_title();
}

// The window is named after what plays in it, and the chapter playing; set only when that changes,
// as each new title goes to the X server.
void media_element_presenter::show_title() {
    GtkRoot* root = gtk_widget_get_root(widget());
    if (!root || !GTK_IS_WINDOW(root)) return;
    std::string title = window_title(element_->CurrentState(), element_->description(), element_->Position());
    if (title == titleShown_) return;
    titleShown_ = title;
    gtk_window_set_title(GTK_WINDOW(root), title.c_str());
}

// Frames are followed only while the element has a source: an idle player costs nothing a frame.
void media_element_presenter::follow_frames(bool on, bool closed) {
    if (on && !following_) {
        // The engine asks for the area's size as it opens, possibly before the first frame is due.
        report_area_size();
        following_ = true;
        follow_next();
    } else if (!on && following_) {
        frames_.stop();
        following_ = false;
    }
    // What the closing left (black, after a failure) is still to be shown.
    if (closed)
        if (auto change = media_->pictures()->take_next()) show(*change);
}

// What follows the frames besides the picture: the place kept, the area's size, the bar, the subtitles.
void media_element_presenter::keep_up(std::int64_t now) {
    if (!playing_.empty()) lastPosition_ = element_->Position();
    report_area_size();
    controls_.tick(now);
    show_subtitles(now);
    if (!element_->Chapters().empty()) show_title();
}

// What the frames keep up to date, brought up to date once when no frames are followed.
void media_element_presenter::between_frames(std::int64_t now) {
    keep_up(now);
    controls_.refresh();
}

// The area was laid out again (a new window size, full screen): while no frames are followed, what
// depends on its size is brought up to date once the layout is done.
gboolean media_element_presenter::on_layout(GtkOverlay*, GtkWidget*, GdkRectangle*, gpointer data) {
    auto* self = static_cast<media_element_presenter*>(data);
    if (!self->following_ && !self->layoutIdle_)
        self->layoutIdle_ = g_idle_add(&media_element_presenter::on_laid_out, self);
    return FALSE;  // placed as usual
}

gboolean media_element_presenter::on_laid_out(gpointer data) {
    auto* self = static_cast<media_element_presenter*>(data);
    self->layoutIdle_ = 0;
    if (!self->following_) self->between_frames(g_get_monotonic_time());
    return G_SOURCE_REMOVE;
}

void media_element_presenter::report_area_size() {
    GtkWidget* area = picture_.widget();
    int scale = gtk_widget_get_scale_factor(area);
    int width = gtk_widget_get_width(area), height = gtk_widget_get_height(area);
    // Not laid out yet (a file from the command line opens as the window comes up): the window's size
    // stands in until the area has its own, or the first pictures would come at the media's full size,
    // a 4K picture taking 33 MB.
    if (width <= 0 || height <= 0)
        if (GtkRoot* root = gtk_widget_get_root(area); root && GTK_IS_WINDOW(root))
            gtk_window_get_default_size(GTK_WINDOW(root), &width, &height);
    media_->area_size(std::max(width, 0) * scale, std::max(height, 0) * scale);
}

void media_element_presenter::show(media::picture_queue::change const& change) {
    picture_.show(change.cleared ? screen_picture{} : screen_picture{change.picture.sample, change.picture.info});
    shown_ = change.cleared ? media::timed_sample{} : change.picture;
    stepTo_.reset();
    shownWidth_ = change.cleared ? 0 : change.picture.info.width;
    shownHeight_ = change.cleared ? 0 : change.picture.info.height;
    // Taking away the last source's picture is no first picture.
    if (!change.cleared) feedback_.first_picture(element_->CurrentState(), element_->description());
}

// The picture due now: the frame timer and the playback clock both count the monotonic clock.
void media_element_presenter::on_frame(std::int64_t now) {
    if (!following_) return;
    if (auto change = media_->pictures()->take(now)) show(*change);
    keep_up(now);
    if (briefly_ && now >= briefUntil_) {
        briefly_ = false;
        following_ = false;
        between_frames(now);
        return;
    }
    follow_next();
}

void media_element_presenter::follow_next() {
    std::int64_t now = g_get_monotonic_time();
    // Without a picture due, a look soon: the clock may start, a picture come, the time played move on.
    bool pictures = element_->description().hasVideo || element_->CurrentState() == media::MediaElementState::Opening;
    std::int64_t when = now + (pictures ? look_again_us : time_played_us);
    if (auto due = media_->pictures()->next_due()) when = std::clamp(*due, now, when);
    frames_.at(when);
}

// What stands at the clock's time of this frame, over where the picture lies (the whole area for sound).
void media_element_presenter::show_subtitles(std::int64_t frameTime) {
    GtkWidget* area = picture_.widget();
    double areaWidth = gtk_widget_get_width(area), areaHeight = gtk_widget_get_height(area);
    subtitle_view::geometry where{0, 0, areaWidth, areaHeight};
    if (shownWidth_ > 0 && shownHeight_ > 0 && areaWidth > 0 && areaHeight > 0) {
        graphene_rect_t bounds = picture_bounds(areaWidth, areaHeight, shownWidth_, shownHeight_,
                                                gtk_widget_get_scale_factor(area), picture_.fills());
        // Over the part of the picture that is seen: one filling the area is cut at its edges.
        graphene_rect_t whole = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(areaWidth), static_cast<float>(areaHeight));
        if (graphene_rect_intersection(&bounds, &whole, &bounds))
            where = {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
    }
    GtkWidget* bar = controls_.widget();
    // The band the bar covers, its theme's margins and all: its widget's own height leaves them out,
    // and a line kept clear of that alone sat partly under the band.
    graphene_rect_t band;
    if (gtk_widget_get_visible(bar) && gtk_widget_compute_bounds(bar, area, &band))
        where.bar = std::max(0, static_cast<int>(std::lround(areaHeight - band.origin.y)));
    std::int64_t at = media_->pictures()->clock().at_time(frameTime);
    subtitles_.show(media_->subtitles()->at(at), where);
}

// Media long enough that was left partway starts there again, with "Start over" offered a while.
void media_element_presenter::resume_where_left() {
    auto const& description = element_->description();
    playing_ = utf8(description.name);
    length_ = description.durationMicroseconds;
    lastPosition_ = 0;
    if (playing_.empty() || length_ < resumable_length || !description.canSeek) {
        playing_.clear();
        return;
    }
    auto left = state_store::get().state().position_of(playing_);
    if (!left || *left < resume_margin || *left > length_ - resume_margin) return;
    element_->Position(*left);
    lastPosition_ = *left;
    offer_start_over(true);
}

void media_element_presenter::remember_place() {
    if (playing_.empty()) return;
    player_state& kept = state_store::get().state();
    if (lastPosition_ < resume_margin || lastPosition_ > length_ - resume_margin)
        kept.forget_position(playing_);
    else
        kept.left_at(playing_, lastPosition_);
    state_store::get().changed();
}

// Once the media's tracks are known, those chosen last time for it, or for the last media of the
// same languages, are chosen again; later choices are kept. Live streams (no length) are not kept.
void media_element_presenter::choose_kept_tracks() {
    if (!tracksMedia_.empty()) {
        keep_tracks();  // chosen anew
        return;
    }
    auto const& description = element_->description();
    auto const& audio = element_->AudioTracks();
    auto const& subtitles = element_->SubtitleTracks();
    std::string media = utf8(description.name);
    if (media.empty() || description.durationMicroseconds <= 0 || audio.empty()) return;
    languages_ = track_languages(audio, subtitles);
    tracksMedia_ = media;  // what the choices below change is kept as it comes
    if (auto kept = state_store::get().state().tracks_for(media, languages_)) {
        if (auto index = kept->audio ? track_for(audio, *kept->audio) : std::nullopt;
            index && *index >= 0 && *index != element_->AudioTrackIndex())
            element_->AudioTrackIndex(*index);
        if (auto index = kept->subtitles && !subtitles.empty() ? track_for(subtitles, *kept->subtitles) : std::nullopt;
            index && *index != element_->SubtitleTrackIndex())
            element_->SubtitleTrackIndex(*index);
    }
    keep_tracks();
}

void media_element_presenter::keep_tracks() {
    if (tracksMedia_.empty() || element_->AudioTrackIndex() < 0) return;
    auto const& subtitles = element_->SubtitleTracks();
    player_state& kept = state_store::get().state();
    kept.chose_tracks(
        tracksMedia_, languages_, choice_of(element_->AudioTracks(), element_->AudioTrackIndex()),
        subtitles.empty() ? std::nullopt : std::optional{choice_of(subtitles, element_->SubtitleTrackIndex())});
    state_store::get().changed();
}

void media_element_presenter::offer_start_over(bool shown) {
    startOverTimer_.stop();
    if (shown)
        startOverTimer_.once_after_seconds(start_over_seconds, [this] { gtk_widget_set_visible(startOver_, FALSE); });
    gtk_widget_set_visible(startOver_, shown);
}

void media_element_presenter::take_focus() { gtk_widget_grab_focus(picture_.widget()); }

void media_element_presenter::on_start_over() {
    offer_start_over(false);
    element_->Position(0);
    lastPosition_ = 0;
    gtk_widget_grab_focus(picture_.widget());
}

}  // namespace platform::desktop
