#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "container/chunked_array.h"

namespace {

// Chunks of four items, so that a few dozen cross many chunk ends. Items
// must never move as the array grows, read back in order after a shrink
// into a chunk and past one, and come back default-made when added again
// where an item stood before.
TEST(ChunkedArray, KeepsItemsInPlaceThroughGrowthAndShrinking) {
    ChunkedArray<std::size_t, 2> items;
    std::vector<const std::size_t*> where;
    for (std::size_t i = 0; i < 37; ++i) {
        items.push_back(10 * i);
        where.push_back(&items.back());
    }
    for (std::size_t i = 0; i < 37; ++i) {
        ASSERT_EQ(&items[i], where[i]) << "item " << i << " moved";
        ASSERT_EQ(items[i], 10 * i);
    }
    for (const std::size_t size : {std::size_t{30}, std::size_t{30}, std::size_t{9}, std::size_t{8}, std::size_t{0}}) {
        items.shrink(size);
        ASSERT_EQ(items.size(), size);
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(items[i], 10 * i);
        for (std::size_t i = size; i < size + 6; ++i) EXPECT_EQ(items.emplace_back(), 0u) << "at " << i;
        items.shrink(size);
    }
    EXPECT_TRUE(items.empty());
}

struct Counted {
    Counted() : text(std::string(40, 'x')) { ++live; }
    ~Counted() { --live; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    std::string text;
    static int live;
};
int Counted::live = 0;

// Items that own something: each made once and destroyed once, by a
// shrink, by the array's end, or by the array moved over it; a moved array
// keeps the very items it had.
TEST(ChunkedArray, DestroysEachItemItMadeOnce) {
    Counted::live = 0;
    {
        ChunkedArray<Counted, 3> items;
        for (int i = 0; i < 20; ++i) items.emplace_back().text[0] = static_cast<char>('a' + i);
        EXPECT_EQ(Counted::live, 20);
        items.shrink(5);
        EXPECT_EQ(Counted::live, 5);
        const Counted* first = &items[0];
        ChunkedArray<Counted, 3> moved(std::move(items));
        EXPECT_EQ(&moved[0], first);
        EXPECT_EQ(moved.size(), 5u);
        EXPECT_EQ(items.size(), 0u);
        ChunkedArray<Counted, 3> other;
        for (int i = 0; i < 11; ++i) other.emplace_back();
        EXPECT_EQ(Counted::live, 16);
        other = std::move(moved);
        EXPECT_EQ(Counted::live, 5);
        EXPECT_EQ(other[4].text[0], 'e');
    }
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
