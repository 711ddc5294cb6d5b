#pragma once

#include <memory>

#include "platform/desktop/gtk_ptr.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// A media's cover, as large as its place allows and kept to its shape, centred there.
class cover_picture {
public:
    cover_picture();
    cover_picture(cover_picture const&) = delete;
    cover_picture& operator=(cover_picture const&) = delete;

    // Owned by whoever it is put into.
    GtkWidget* widget() const noexcept { return widget_; }
    // Shows the cover: false, with nothing shown, when it does not decode. Null takes it away.
    bool show(std::shared_ptr<media::media_cover const> const& cover);
    bool showing() const noexcept { return shown_ != nullptr; }

private:
    GtkWidget* widget_;
    std::shared_ptr<media::media_cover const> shown_;
};

}  // namespace platform::desktop
