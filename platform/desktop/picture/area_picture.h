#pragma once

#include <memory>

#include "platform/desktop/gtk_ptr.h"
#include "platform/desktop/picture/covering_images.h"
#include "platform/desktop/picture/screen_picture.h"
#include "platform/desktop/picture/x11_picture_output.h"

namespace platform::desktop {

// The media area's picture: a GtkPicture over the video paintable, black where there is no picture.
// With the cairo renderer on X11 a picture shown 1:1 goes straight onto the window, with images of
// what lies over it, the cheapest way to show a moving picture in software; otherwise GTK draws it.
class area_picture {
public:
    area_picture();
    area_picture(area_picture const&) = delete;
    area_picture& operator=(area_picture const&) = delete;

    GtkWidget* widget() const noexcept { return widget_; }
    // UI thread, inside the frame callback: asks for the picture's bytes, so a picture not yet in
    // BGRA is converted here, within the frame (screen_picture::bytes).
    void show(screen_picture const& picture);
    // Whether pictures cover the whole area, their edges cut, rather than fit inside it.
    void fill(bool on);
    bool fills() const noexcept { return fill_; }

private:
    GskRenderer* renderer() const;  // the one drawing the area's window, once it has one
    bool textures() const;
    bool put(screen_picture const& picture, int scale);

    gobject_ptr<GdkPaintable> paintable_;
    GtkWidget* widget_;                           // owned by the area's overlay
    std::unique_ptr<x11_picture_output> output_;  // to the area's window, once it was asked for
    gobject_ptr<GdkSurface> refused_;             // a window no output could be had for
    covering_images covering_;                    // what lies over the picture, as GTK last drew it
    bool fill_ = false;
};

}  // namespace platform::desktop
