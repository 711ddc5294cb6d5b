#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/desktop/gtk_ptr.h"
#include "platform/media/media_source.h"
#include "platform/media/media_stream_source.h"

namespace platform::desktop {

using namespace platform::foundation;

// The small pictures the seek bar shows of the moment under the pointer. They are asked of the
// playing media's source, which makes them on a decoder of its own at idle priority; one made comes
// back on the UI thread, and `ready` (the bar asking its tooltip again) runs. Media without
// previews has none, and nothing is asked of it again.
class seek_previews {
public:
    // The size previews are made at most, in the screen's pixels.
    static constexpr int most_width = 192, most_height = 108;

    explicit seek_previews(std::function<void()> ready);
    seek_previews(seek_previews const&) = delete;
    seek_previews& operator=(seek_previews const&) = delete;
    ~seek_previews();

    // New media: its previews from now on, none of the one before.
    void follow(com_ptr<media::IMediaSource> const& source);
    // The preview of the moment, `scale` device pixels to a screen pixel: null while it is being
    // made (`ready` runs once it is) and for media without previews. Borrowed: valid until the next
    // call or the next follow.
    GdkTexture* at(std::int64_t position, int scale);

private:
    class listener;

    com_ptr<media::IMediaSourcePreviews> previews_;
    std::shared_ptr<listener> listener_;
    std::function<void()> ready_;
    gobject_ptr<GdkTexture> shown_;  // the last preview made into a texture
    std::int64_t shownTime_ = -1;
    int shownScale_ = 0;
    bool none_ = false;  // the media has no previews
};

}  // namespace platform::desktop
