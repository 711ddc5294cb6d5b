#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "components/quillmark/picture_rooms.h"
#include "components/quillmark/sample.h"

namespace quillmark_test {
namespace {

using quillmark::media_sample;
using quillmark::picture_rooms;

// Pictures of one size take the rooms their predecessors gave back, a few of them at most; a picture
// of another size gets a room of its own, and the old size's rooms go.
TEST(PictureRooms, ARoomGivenBackIsTakenByTheNextPictureOfItsSize) {
    picture_rooms rooms;
    constexpr std::size_t size = 1920 * 1080 * 4;
    auto first = rooms.take(size);
    std::uint8_t const* where = first.get();
    rooms.give_back(std::move(first), size);
    EXPECT_EQ(rooms.kept(), 1u);
    auto again = rooms.take(size);
    EXPECT_EQ(again.get(), where) << "the room given back was not used again";
    EXPECT_EQ(rooms.kept(), 0u);

    // More given back than are kept: the rest are freed.
    std::vector<std::unique_ptr<std::uint8_t[]>> many;
    for (int i = 0; i < 7; ++i) many.push_back(rooms.take(size));
    for (auto& room : many) rooms.give_back(std::move(room), size);
    EXPECT_EQ(rooms.kept(), 4u);

    // Another size: what was kept fits no picture to come, and the old size's rooms are not kept.
    auto smaller = rooms.take(size / 4);
    EXPECT_EQ(rooms.kept(), 0u);
    rooms.give_back(std::move(again), size);
    EXPECT_EQ(rooms.kept(), 0u);
    rooms.give_back(std::move(smaller), size / 4);
    EXPECT_EQ(rooms.kept(), 1u);
}

// A picture that waits in another form is made when its sample is finished, once: it takes its room
// only then, and lets go of what it waited with.
TEST(PictureRooms, ASampleFilledWhenFinishedTakesItsRoomThenAndLetsGoOfWhatItWaitedWith) {
    auto rooms = std::make_shared<picture_rooms>();
    constexpr std::size_t size = 64 * 64 * 4;
    rooms->give_back(rooms->take(size), size);
    auto waitedWith = std::make_shared<int>(0);
    int fills = 0;
    platform::media::SampleInfo info{};
    info.kind = platform::media::SampleKind::Video;
    auto sample = quillmark::make<media_sample>(info, size, rooms, [waitedWith, &fills](std::uint8_t* room) {
        ++fills;
        std::memset(room, 0xab, size);
    });
    EXPECT_EQ(rooms->kept(), 1u) << "the room was taken before the sample was finished";
    EXPECT_EQ(waitedWith.use_count(), 2);

    sample->finish();
    sample->finish();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(rooms->kept(), 0u);
    EXPECT_EQ(waitedWith.use_count(), 1) << "the finished sample still holds what it waited with";
    std::uint8_t const* data = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(sample->GetData(&data, &length), platform::foundation::S_OK);
    ASSERT_EQ(length, size);
    EXPECT_EQ(data[0], 0xab);
    EXPECT_EQ(data[size - 1], 0xab);

    sample = nullptr;
    EXPECT_EQ(rooms->kept(), 1u) << "the room did not come back";
}

}  // namespace
}  // namespace quillmark_test
