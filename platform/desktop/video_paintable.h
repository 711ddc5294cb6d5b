#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/video_frame_slot.h"

// A GdkPaintable that draws the media element's current picture 1:1, centred on black. Pictures
// arrive decoded at the area's pixel size, so drawing never scales in the renderer (slow in software).
namespace platform::desktop {

GdkPaintable* video_paintable_new();
// Shows this picture (a null sample: black), made for `scale` device pixels per logical pixel, and asks whoever draws the paintable to draw again.
void video_paintable_show(GdkPaintable* paintable, video_frame_slot::picture const& picture, int scale);

}  // namespace platform::desktop
