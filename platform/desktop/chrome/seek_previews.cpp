#include "platform/desktop/chrome/seek_previews.h"

#include <algorithm>

#include "platform/foundation/dispatcher.h"

namespace platform::desktop {

// Hears the source's previews ready on the source's thread, and tells the UI thread, as long as
// the previews it was made for are still there.
class seek_previews::listener final : public media::IPreviewReadyListener {
public:
    explicit listener(seek_previews* owner) : owner_{std::make_shared<seek_previews*>(owner)} {}
    void PreviewReady() noexcept override {
        try {
            ui_dispatcher::main().post([alive = std::weak_ptr<seek_previews*>{owner_}] {
                if (auto owner = alive.lock(); owner && (*owner)->ready_) (*owner)->ready_();
            });
        } catch (std::bad_alloc const&) {
            // The preview is asked again with the pointer's next move.
        }
    }
    void forget() noexcept { owner_.reset(); }

private:
    std::shared_ptr<seek_previews*> owner_;
};

seek_previews::seek_previews(std::function<void()> ready) : ready_{std::move(ready)} {}

seek_previews::~seek_previews() { follow(nullptr); }

void seek_previews::follow(com_ptr<media::IMediaSource> const& source) {
    auto previews = source ? source.try_as<media::IMediaSourcePreviews>() : nullptr;
    if (previews.get() == previews_.get()) return;
    if (previews_) previews_->SetPreviewReadyListener(nullptr);  // told no more once it returned
    if (listener_) listener_->forget();
    listener_.reset();
    previews_ = std::move(previews);
    shown_.reset();
    shownTime_ = -1;
    none_ = !previews_;
    if (!previews_) return;
    listener_ = std::make_shared<listener>(this);
    previews_->SetPreviewReadyListener(listener_.get());
}

GdkTexture* seek_previews::at(std::int64_t position, int scale) {
    if (none_ || !previews_) return nullptr;
    scale = std::max(1, scale);
    media::PreviewInfo info;
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    hresult code = previews_->GetPreview(position, most_width * scale, most_height * scale, &info, &data, &size);
    if (code == E_PENDING) return nullptr;
    if (code != S_OK) {
        if (failed(code)) (void)GetRestrictedErrorInfo();
        none_ = code == S_FALSE;  // this media has none; a failure may pass
        return nullptr;
    }
    if (shown_ && info.timeMicroseconds == shownTime_ && scale == shownScale_) return shown_.get();
    GBytes* bytes = g_bytes_new(data, size);  // a copy: the source's bytes last only until its next call
    shown_ = gobject_ptr<GdkTexture>::adopt(gdk_memory_texture_new(info.width, info.height, GDK_MEMORY_B8G8R8A8, bytes,
                                                                   static_cast<gsize>(info.width) * 4));
    g_bytes_unref(bytes);
    shownTime_ = info.timeMicroseconds;
    shownScale_ = scale;
    return shown_.get();
}

}  // namespace platform::desktop
