#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/video_frame_slot.h"

// A GdkPaintable that draws the media element's current picture 1:1, centred between black bars.
// Pictures arrive decoded at the area's pixel size, so drawing never scales in the renderer (slow in
// software). With the cairo renderer the picture is a cairo node over the sample's bytes; a GL
// renderer is given a memory texture over them instead, which it uploads as it is.
namespace platform::desktop {

GdkPaintable* video_paintable_new();
// Shows this picture (a null sample: black), made for `scale` device pixels per logical pixel, as a
// texture when `texture` (for a renderer other than cairo), and asks whoever draws it to draw again.
void video_paintable_show(GdkPaintable* paintable, video_frame_slot::picture const& picture, int scale, bool texture);

}  // namespace platform::desktop
