#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>

#include "clips.h"
#include "component_fixture.h"

namespace quillmark_test {
namespace {

using platform::media::IMediaSourcePreviews;
using platform::media::IPreviewReadyListener;
using platform::media::PreviewInfo;

// Hears the previews ready, for a test that waits for one.
class preview_waiter final : public IPreviewReadyListener {
public:
    void PreviewReady() noexcept override {
        std::lock_guard lock{mutex_};
        ++told_;
        changed_.notify_all();
    }
    // Waits until told more than `seen` times, within `bound`; the count then.
    int wait_past(int seen, std::chrono::milliseconds bound = 20s) {
        std::unique_lock lock{mutex_};
        changed_.wait_for(lock, bound, [&] { return told_ > seen; });
        return told_;
    }
    int told() {
        std::lock_guard lock{mutex_};
        return told_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int told_ = 0;
};

struct preview {
    hresult code = E_FAIL;
    PreviewInfo info;
    std::vector<std::uint8_t> bytes;
    // The pixel at x, y as 0xRRGGBB.
    std::uint32_t rgb(int x, int y) const {
        auto const* p = bytes.data() + (static_cast<std::size_t>(y) * info.width + x) * 4;
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
};

// Asks until the preview is made (or refused), as the seek bar would on each word from the listener.
preview preview_at(IMediaSourcePreviews* previews, preview_waiter& waiter, std::int64_t position, int width,
                   int height) {
    preview got;
    for (int asked = 0; asked < 50; ++asked) {
        int told = waiter.told();
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        got.code = previews->GetPreview(position, width, height, &got.info, &data, &size);
        if (got.code != E_PENDING) {
            if (got.code == S_OK) got.bytes.assign(data, data + size);
            return got;
        }
        waiter.wait_past(told);
    }
    return got;
}

bool near(std::uint32_t rgb, std::uint32_t wanted) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

// The preview of a moment is the key frame at or before it, no larger than asked and of the
// picture's shape, in its own colours; a file picked through a stream has previews too.
TEST(QuillmarkPreviews, ShowTheKeyFrameAtOrBeforeTheMomentAsked) {
    struct moment {
        std::int64_t position;
        std::int64_t key_frame;
        std::uint32_t colour;
    };
    for (bool picked : {false, true}) {
        auto path = clips::path("colour-seconds.mp4");
        opened media = picked ? open_stream(path) : open_address(path.string());
        ASSERT_TRUE(media.source) << (media.error ? media.error->message : "no source");
        describe(media.source.get());
        auto previews = media.source.try_as<IMediaSourcePreviews>();
        ASSERT_TRUE(previews);
        preview_waiter waiter;
        ASSERT_EQ(previews->SetPreviewReadyListener(&waiter), S_OK);
        for (auto const& m : {moment{2'500'000, 2'000'000, 0x0000FF}, moment{0, 0, 0xFF0000},
                              moment{5'900'000, 5'000'000, 0xFF00FF}, moment{3'000'000, 3'000'000, 0xFFFF00}}) {
            preview got = preview_at(previews.get(), waiter, m.position, 160, 160);
            ASSERT_EQ(got.code, S_OK) << "at " << m.position << (picked ? ", picked" : "");
            EXPECT_EQ(got.info.timeMicroseconds, m.key_frame);
            // 320x180 into at most 160x160: 160x90.
            EXPECT_EQ(got.info.width, 160);
            EXPECT_EQ(got.info.height, 90);
            ASSERT_EQ(got.bytes.size(), std::size_t{160} * 90 * 4);
            EXPECT_TRUE(near(got.rgb(80, 45), m.colour))
                << std::hex << got.rgb(80, 45) << " at " << std::dec << m.position;
        }
        // Asked again, a preview made is answered at once.
        PreviewInfo info;
        std::uint8_t const* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(previews->GetPreview(2'400'000, 160, 160, &info, &data, &size), S_OK);
        EXPECT_EQ(info.timeMicroseconds, 2'000'000);
        EXPECT_EQ(previews->SetPreviewReadyListener(nullptr), S_OK);
        media.source->Close();
    }
}

// Non-square pixels are shown at their shape: 160x120 stretched twice as wide fits 100x100 as
// 100x38.
TEST(QuillmarkPreviews, KeepThePicturesShownShape) {
    opened media = open_address(clips::path("wide.mp4").string());
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    auto previews = media.source.try_as<IMediaSourcePreviews>();
    preview_waiter waiter;
    previews->SetPreviewReadyListener(&waiter);
    preview got = preview_at(previews.get(), waiter, 0, 100, 100);
    ASSERT_EQ(got.code, S_OK);
    EXPECT_EQ(got.info.width, 100);
    EXPECT_EQ(got.info.height, 38);
    previews->SetPreviewReadyListener(nullptr);
}

// Sound alone has no previews.
TEST(QuillmarkPreviews, MediaWithoutPicturesHasNone) {
    opened media = open_address(clips::path("tone.flac").string());
    ASSERT_TRUE(media.source);
    describe(media.source.get());
    auto previews = media.source.try_as<IMediaSourcePreviews>();
    ASSERT_TRUE(previews);
    PreviewInfo info;
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(previews->GetPreview(1'000'000, 160, 90, &info, &data, &size), S_FALSE);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(previews->GetPreview(1'000'000, 160, 90, nullptr, &data, &size), E_POINTER);
}

// The previews' thread runs at the idle priority, and closing the source neither waits for it nor
// leaves it behind once it is done.
TEST(QuillmarkPreviews, AreMadeAtIdlePriorityAndEndWithTheSource) {
    std::size_t before = thread_count();
    {
        opened media = open_address(clips::path("colour-seconds.mp4").string());
        ASSERT_TRUE(media.source);
        describe(media.source.get());
        auto previews = media.source.try_as<IMediaSourcePreviews>();
        preview_waiter waiter;
        previews->SetPreviewReadyListener(&waiter);
        ASSERT_EQ(preview_at(previews.get(), waiter, 1'000'000, 64, 64).code, S_OK);
        int idle = 0;
        for (auto const& entry : std::filesystem::directory_iterator{"/proc/self/task"}) {
            std::ifstream sched{entry.path() / "sched"};
            for (std::string line; std::getline(sched, line);)
                if (line.starts_with("policy") && line.ends_with(" 5")) ++idle;  // SCHED_IDLE
        }
        EXPECT_EQ(idle, 1) << "one thread, the previews', runs at the idle priority";
        previews->SetPreviewReadyListener(nullptr);
        media.source->Close();
    }
    EXPECT_EQ(thread_count_settles_at(before, 10s), before);
}

}  // namespace
}  // namespace quillmark_test
