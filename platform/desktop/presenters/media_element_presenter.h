#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/chrome/media_feedback.h"
#include "platform/desktop/chrome/transport_controls.h"
#include "platform/desktop/glib_timeout.h"
#include "platform/desktop/picture/area_picture.h"
#include "platform/desktop/picture/frame_timer.h"
#include "platform/desktop/picture/subtitle_view.h"
#include "platform/desktop/presenters/presenter.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/session/watching_screen.h"
#include "platform/desktop/sound/desktop_media.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// MediaElement: its area of the page. The presenter gives the element its output and shows each
// picture when it is due (a frame timer set to the next one); over it lie the feedback and, along the bottom, the
// transport controls. The area takes the focus, so keys typed while media plays have somewhere to
// go; it takes it itself when media starts playing.
class media_element_presenter final : public presenter {
public:
    explicit media_element_presenter(com_ptr<media::MediaElement> const& element);
    ~media_element_presenter() override;

    // The presenter whose area this widget is, or null: how the window finds the page's media for
    // its playback keys without keeping a list of its own.
    static media_element_presenter* of(GtkWidget* widget) noexcept;

    // What the playback keys do to the element.
    void toggle_play();
    void seek_by(std::int64_t microseconds);  // clamped to the clip
    // One picture on (`direction` 1) or back (-1) from the one shown, paused; from playing, a step
    // on only pauses, on the picture shown.
    void step_frame(int direction);
    // The picture shown, at the video's own size, with the subtitles shown on it or without, saved as
    // a PNG among the desktop's pictures (written off the UI thread); where it went, or why it did
    // not, is said over the picture.
    void save_screenshot(bool with_subtitles);
    // To the next chapter's start, or back to this one's (or the one before's, early in it), saying
    // which it is; false for media without chapters.
    bool step_chapter(bool forward);
    void volume_by(double step);
    void toggle_mute();
    void speed_by(int steps);
    void cycle_audio();
    void cycle_subtitles();
    void cycle_subtitles_back();
    void toggle_subtitles();
    void toggle_deinterlacing();
    void toggle_loudness();
    void toggle_fill();
    void next_aspect();
    // The sound a step later (`steps` > 0) or earlier against the picture, kept for the sound device;
    // the subtitles likewise, for this media; both in time again. Each says where it stands now.
    void sound_delay_by(int steps);
    void subtitle_delay_by(int steps);
    void reset_sync();
    // Gives up the open in progress; false when none is.
    bool abandon_open();
    // Subtitle files for the video that plays: each is added and shown ("Subtitles: talk.srt"), or
    // what went wrong said over the picture. With `after_open` they wait for the media that is
    // being opened, and go with it if its open fails.
    void add_subtitle_files(std::vector<std::string> const& paths, bool after_open = false);
    // The file chooser, for subtitle files, while a video plays; the one chosen is added as above.
    void load_subtitle_file();
    // The keyboard goes to the picture area.
    void take_focus();

private:
    void changed(std::u16string_view property) override;
    void on_frame(std::int64_t now);
    // Sets the frame timer for the next picture due (or a look a little later when none is known yet).
    void follow_next();
    void follow_frames(bool on, bool closed);
    void keep_up(std::int64_t now);
    void between_frames(std::int64_t now);
    static gboolean on_layout(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* place, gpointer self);
    static gboolean on_laid_out(gpointer self);
    void report_area_size();
    void show(media::picture_queue::change const& change);
    void show_subtitles(std::int64_t frameTime);
    void show_title();
    void tell(std::string const& what);
    void resume_where_left();
    void remember_place();
    void choose_kept_tracks();
    // The sound delay kept for the device sound plays to now.
    void follow_sound_device();
    void keep_sound_delay(std::int64_t delay);
    void keep_tracks();
    void offer_start_over(bool shown);
    void on_start_over();
    bool video_playing();

    com_ptr<media::MediaElement> element_;
    std::shared_ptr<desktop_output> media_ = std::make_shared<desktop_output>();
    area_picture picture_;
    media_feedback feedback_;
    subtitle_view subtitles_;      // over the picture, under the bar
    transport_controls controls_;  // over the bottom of the area
    int lastSubtitles_ = -1;       // the subtitle track shown before they were turned off
    int shownWidth_ = 0, shownHeight_ = 0;  // the picture on screen, in device pixels; 0 for none
    media::timed_sample shown_;             // the picture on screen; no sample for none
    // The time of the picture a frame step asked for while it has not come yet, so that steps pressed
    // quicker than pictures come go on from it.
    std::optional<std::int64_t> stepTo_;
    watching_screen screen_;
    bool following_ = false;  // frames are followed
    frame_timer frames_{[this](std::int64_t now) { on_frame(now); }};
    guint layoutIdle_ = 0;
    bool briefly_ = false;  // frames followed for a moment only, after a seek while paused
    std::int64_t briefUntil_ = 0;
    bool focusOnPlay_ = false;
    std::string titleShown_;  // the window's title as set last
    // Where long media was left is kept with the player's state; playing it again starts there.
    GtkWidget* startOver_;  // "Start over", over the bar for a while after such a start
    glib_timeout startOverTimer_;
    signal_connection startOverClicked_;
    std::string playing_;      // the media's name while it is open
    std::int64_t length_ = 0;  // its length
    std::int64_t lastPosition_ = 0;
    bool resumeChecked_ = false;
    std::vector<std::string> pendingSubtitles_;  // for the media being opened
    bool pendingOpening_ = false;                // that media is opening
    // The tracks chosen are kept per media, and chosen again for it or the next of its languages.
    std::string tracksMedia_;  // the media whose choice is kept as it changes; empty: none
    std::string languages_;    // its tracks' languages
    std::string soundDevice_;  // the device the sound delay is kept for; empty: none opens
    std::size_t queueWatch_ = 0;
    repeat_mode shownRepeat_ = repeat_mode::off;
    // Work posted from the playback thread checks it: the presenter may have gone by then.
    std::shared_ptr<media_element_presenter*> alive_ = std::make_shared<media_element_presenter*>(
        this);  // a source is opening: the area takes the focus once it plays
};

}  // namespace platform::desktop
