#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "problem/same_sides.h"

namespace {

// Dependencies over four columns, each side drawn at random, so that most
// repeat an earlier one's left side and many both sides; some split the
// same columns differently between their sides (left {0 1}, right {2} and
// left {0}, right {1 2}). Each is given its group against an answer key
// of the sides themselves: a group numbered as it first comes, and its
// first dependency the first of those sides.
TEST(SameSides, GroupsByTheSidesAsked) {
    std::mt19937 random(3);
    Problem problem;
    problem.columns = 4;
    auto side = [&](Lists& lists) {
        for (Index c = 0; c < problem.columns; ++c)
            if (random() % 2) lists.items.push_back(c);
        lists.close();
    };
    const std::size_t dependencies = 300;
    for (std::size_t d = 0; d < dependencies; ++d) {
        side(problem.left);
        side(problem.right);
    }
    for (const Sides sides : {Sides::kLeft, Sides::kBoth}) {
        SameSides groups(problem, dependencies, sides);
        std::map<std::pair<std::vector<Index>, std::vector<Index>>, Index> key;
        std::vector<Index> firsts;
        for (std::size_t d = 0; d < dependencies; ++d) {
            std::vector<Index> left(problem.left.begin(d), problem.left.end(d));
            std::vector<Index> right;
            if (sides == Sides::kBoth) right.assign(problem.right.begin(d), problem.right.end(d));
            const auto found = key.emplace(std::make_pair(left, right), static_cast<Index>(key.size()));
            if (found.second) firsts.push_back(static_cast<Index>(d));
            ASSERT_EQ(groups.groupOf(d), found.first->second) << "dependency " << d;
        }
        EXPECT_EQ(groups.firsts(), firsts);
        EXPECT_GT(key.size(), 8u);
        EXPECT_LT(key.size(), dependencies);
    }
}

}  // namespace
