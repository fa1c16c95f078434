#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/bits.h"

namespace {

// Each operation, the one the build chose and the hand-written one, against
// the bits read one by one: the edges of a word (its lowest and highest bit
// alone, every bit, either half), patterns and random words.
TEST(Bits, AgreeWithTheBitsReadOneByOne) {
    std::vector<std::uint64_t> words = {1,
                                        std::uint64_t{1} << 63,
                                        ~std::uint64_t{0},
                                        0xFFFFFFFFULL,
                                        0xFFFFFFFF00000000ULL,
                                        0x5555555555555555ULL,
                                        0xAAAAAAAAAAAAAAAAULL,
                                        0x8000000000000001ULL,
                                        std::uint64_t{1} << 32,
                                        std::uint64_t{1} << 31};
    std::mt19937_64 random(5);
    for (int i = 0; i < 1000; ++i) words.push_back(random() >> (random() % 64));
    for (const std::uint64_t m : words) {
        if (m == 0) continue;
        int count = 0, lowest = -1, highest = -1;
        for (int b = 0; b < 64; ++b) {
            if (((m >> b) & 1) == 0) continue;
            ++count;
            if (lowest < 0) lowest = b;
            highest = b;
        }
        EXPECT_EQ(bits::popcount(m), count) << std::hex << m;
        EXPECT_EQ(bits::portablePopcount(m), count) << std::hex << m;
        EXPECT_EQ(bits::lowestBit(m), lowest) << std::hex << m;
        EXPECT_EQ(bits::portableLowestBit(m), lowest) << std::hex << m;
        EXPECT_EQ(bits::highestBit(m), highest) << std::hex << m;
        EXPECT_EQ(bits::portableHighestBit(m), highest) << std::hex << m;
    }
    EXPECT_EQ(bits::popcount(0), 0);
    EXPECT_EQ(bits::portablePopcount(0), 0);
}

}  // namespace
