#include "platform/media/media_output.h"
#include "platform/media/paced_audio_sink.h"

namespace platform::media {

namespace {

// Nobody takes its pictures: the engine drops them as later ones come due.
class unseen final : public media_output {
public:
    std::unique_ptr<audio_sink> create_audio_sink() override { return std::make_unique<paced_audio_sink>(); }
    std::shared_ptr<picture_queue> pictures() override { return pictures_; }
    void preferred_size(std::int32_t& width, std::int32_t& height) override { width = height = 0; }

private:
    std::shared_ptr<picture_queue> pictures_ = std::make_shared<picture_queue>();
};

}  // namespace

std::shared_ptr<media_output> unseen_output() { return std::make_shared<unseen>(); }

}  // namespace platform::media
