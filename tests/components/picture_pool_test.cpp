#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "components/quillmark/convert/picture_pool.h"
#include "components/quillmark/convert/sample.h"

namespace quillmark_test {
namespace {

using quillmark::media_sample;
using quillmark::picture_pool;

// Pictures of one size take the buffers their predecessors gave back, a few of them at most; a picture
// of another size gets a buffer of its own, and the old size's buffers go.
TEST(PicturePool, ABufferGivenBackIsTakenByTheNextPictureOfItsSize) {
    picture_pool pool;
    constexpr std::size_t size = 1920 * 1080 * 4;
    auto first = pool.take(size);
    std::uint8_t const* where = first.get();
    pool.give_back(std::move(first), size);
    EXPECT_EQ(pool.kept(), 1u);
    auto again = pool.take(size);
    EXPECT_EQ(again.get(), where) << "the buffer given back was not used again";
    EXPECT_EQ(pool.kept(), 0u);

    // More given back than are kept: the rest are freed.
    std::vector<std::unique_ptr<std::uint8_t[]>> many;
    for (int i = 0; i < 7; ++i) many.push_back(pool.take(size));
    for (auto& buffer : many) pool.give_back(std::move(buffer), size);
    EXPECT_EQ(pool.kept(), 4u);

    // Another size: what was kept fits no picture to come, and the old size's buffers are not kept.
    auto smaller = pool.take(size / 4);
    EXPECT_EQ(pool.kept(), 0u);
    pool.give_back(std::move(again), size);
    EXPECT_EQ(pool.kept(), 0u);
    pool.give_back(std::move(smaller), size / 4);
    EXPECT_EQ(pool.kept(), 1u);
}

// A picture that waits in another form is made when its bytes are first asked for, once, whichever
// threads ask: it takes its buffer only then, and lets go of what it waited with.
TEST(PicturePool, ASampleFilledWhenItsBytesAreAskedForTakesItsBufferThenAndLetsGoOfWhatItWaitedWith) {
    auto pool = std::make_shared<picture_pool>();
    constexpr std::size_t size = 64 * 64 * 4;
    pool->give_back(pool->take(size), size);
    auto waitedWith = std::make_shared<int>(0);
    std::atomic<int> fills = 0;
    platform::media::SampleInfo info{};
    info.kind = platform::media::SampleKind::Video;
    auto sample = quillmark::make<media_sample>(info, size, pool, [waitedWith, &fills](std::uint8_t* buffer) {
        ++fills;
        std::memset(buffer, 0xab, size);
    });
    EXPECT_EQ(pool->kept(), 1u) << "the buffer was taken before the bytes were asked for";
    EXPECT_EQ(waitedWith.use_count(), 2);

    std::uint8_t const* seen[2] = {};
    std::size_t lengths[2] = {};
    platform::foundation::hresult results[2] = {};
    {
        std::jthread other{[&] { results[1] = sample->GetData(&seen[1], &lengths[1]); }};
        results[0] = sample->GetData(&seen[0], &lengths[0]);
    }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(pool->kept(), 0u);
    EXPECT_EQ(waitedWith.use_count(), 1) << "the filled sample still holds what it waited with";
    for (int asker = 0; asker < 2; ++asker) {
        ASSERT_EQ(results[asker], platform::foundation::S_OK);
        ASSERT_EQ(lengths[asker], size);
        EXPECT_EQ(seen[asker], seen[0]);
        EXPECT_EQ(seen[asker][0], 0xab);
        EXPECT_EQ(seen[asker][size - 1], 0xab);
    }

    sample = nullptr;
    EXPECT_EQ(pool->kept(), 1u) << "the buffer did not come back";
}

// A picture that cannot be made answers with a failure, not with bytes it does not have.
TEST(PicturePool, ASampleThatCannotBeFilledAnswersOutOfMemory) {
    platform::media::SampleInfo info{};
    info.kind = platform::media::SampleKind::Video;
    auto sample = quillmark::make<media_sample>(info, 256, std::make_shared<picture_pool>(),
                                                [](std::uint8_t*) { throw std::bad_alloc{}; });
    std::uint8_t const* data = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(sample->GetData(&data, &length), platform::foundation::E_OUTOFMEMORY);
    EXPECT_EQ(data, nullptr);
    (void)platform::foundation::GetRestrictedErrorInfo();
}

}  // namespace
}  // namespace quillmark_test
