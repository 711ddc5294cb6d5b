#include <gtest/gtest.h>

#include "components/quillmark/picture_rooms.h"

namespace quillmark_test {
namespace {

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

}  // namespace
}  // namespace quillmark_test
