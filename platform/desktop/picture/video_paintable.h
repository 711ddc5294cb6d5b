#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/picture/screen_picture.h"

// A GdkPaintable that draws the media element's current picture 1:1, centred between black bars.
// Pictures arrive decoded at the area's pixel size, so drawing never scales in the renderer (slow in
// software). With the cairo renderer the picture is a cairo node over the sample's bytes; a GL
// renderer is given a memory texture over them instead, which it uploads as it is.
namespace platform::desktop {

GdkPaintable* video_paintable_new();
// Every function here runs on the UI thread; showing a picture asks for its bytes, which may convert
// it to BGRA there (screen_picture::bytes).
//
// Shows this picture (a null sample: black), made for `scale` device pixels per logical pixel, as a
// texture when `texture` (for a renderer other than cairo), and asks whoever draws it to draw again.
void video_paintable_show(GdkPaintable* paintable, screen_picture const& picture, int scale, bool texture);
// Shows this picture, which the caller has put on screen itself but for the `covered` parts (in the
// paintable's logical pixels, under widgets drawn over it): the paintable has GTK draw only those,
// and whatever GTK draws again of the area on its own. Only for the cairo renderer.
void video_paintable_show_put(GdkPaintable* paintable, screen_picture const& picture, int scale,
                              std::vector<graphene_rect_t> covered);
// Whether pictures cover the whole area, centred, their edges cut off (a picture decoded to cover
// it), rather than lie whole inside it.
void video_paintable_fill(GdkPaintable* paintable, bool fill);
// Whether the current picture was put on screen by the caller, and how many were.
bool video_paintable_puts(GdkPaintable* paintable);
std::uint64_t video_paintable_pictures_put(GdkPaintable* paintable);
// The widest picture shown so far, in device pixels.
std::int32_t video_paintable_widest_picture(GdkPaintable* paintable);

// Where a picture of picture_width×picture_height device pixels lies in an area of width×height
// logical pixels with `scale` device pixels to one: centred, 1:1 on whole pixels, shrunk if larger;
// when filling, shrunk only until it covers the area, and then larger than it where it is cut.
graphene_rect_t picture_bounds(double width, double height, int picture_width, int picture_height, int scale,
                               bool fill = false);

}  // namespace platform::desktop
