#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/gtk_ptr.h"
#include "platform/media/subtitle_board.h"

namespace platform::desktop {

// The subtitles over the media area: text in white with a dark outline, at a size that follows the
// picture's height, placed as each says (along the bottom unless it asks for the middle or the top)
// and kept clear of the transport bar; pictures (from DVD, DVB or Blu-ray) scaled from their canvas
// onto the video picture. Only what changes is laid out again.
class subtitle_view {
public:
    explicit subtitle_view(GtkOverlay* area);
    subtitle_view(subtitle_view const&) = delete;
    subtitle_view& operator=(subtitle_view const&) = delete;

    // Where the video picture lies in the area (in the area's coordinates) and how much of the
    // area's bottom the bar covers.
    struct geometry {
        double x = 0, y = 0, width = 0, height = 0;
        int bar = 0;
        bool operator==(geometry const&) const = default;
    };
    void show(std::vector<media::timed_sample> const& standing, geometry const& where);

private:
    void lay_out_text(std::vector<media::timed_sample> const& standing, geometry const& where);
    void lay_out_pictures(std::vector<media::timed_sample> const& standing, geometry const& where);

    GtkOverlay* area_;
    GtkWidget* lines_[3];  // the bottom, middle and top rows of text
    std::vector<GtkWidget*> pictures_;
    std::vector<media::IMediaStreamSample*> shown_;  // what stands now, by sample
    geometry laidOut_;
};

}  // namespace platform::desktop
