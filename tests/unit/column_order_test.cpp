#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "problem/column_order.h"

namespace {

// A problem of only dependencies (no rows) over columns columns, each side
// columns drawn at random, increasing and distinct like the reader's.
Problem randomDependencies(std::mt19937& random, Index columns, int dependencies) {
    Problem problem;
    problem.columns = columns;
    auto side = [&](Lists& lists, int most) {
        std::vector<std::uint8_t> in(static_cast<std::size_t>(columns), 0);
        const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
        for (int i = 0; i < count; ++i) in[random() % static_cast<unsigned>(columns)] = 1;
        for (Index c = 0; c < columns; ++c)
            if (in[static_cast<std::size_t>(c)]) lists.items.push_back(c);
        lists.close();
    };
    for (int d = 0; d < dependencies; ++d) {
        side(problem.left, 3);
        side(problem.right, 3);
    }
    return problem;
}

// The answer key: which columns reach which through byLeft's dependencies,
// by a plain transitive closure.
std::vector<std::vector<bool>> reaches(const Problem& problem, const Lists& byLeft) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    std::vector<std::vector<bool>> reach(columns, std::vector<bool>(columns, false));
    for (std::size_t x = 0; x < columns; ++x)
        for (const Index* d = byLeft.begin(x); d != byLeft.end(x); ++d)
            for (const Index* y = problem.right.begin(static_cast<std::size_t>(*d));
                 y != problem.right.end(static_cast<std::size_t>(*d)); ++y)
                reach[x][static_cast<std::size_t>(*y)] = true;
    for (std::size_t k = 0; k < columns; ++k)
        for (std::size_t i = 0; i < columns; ++i)
            if (reach[i][k])
                for (std::size_t j = 0; j < columns; ++j)
                    if (reach[k][j]) reach[i][j] = true;
    return reach;
}

// Columns share a rank exactly when each reaches the other, and a column
// that reaches another of a different part ranks lower: on random designs
// with left and right sides of zero to three columns (so that some
// dependencies are nodes of their own and some are walked through), over
// every dependency and over the one-column left sides alone, as the
// fixpoint's order and the linked columns ask for them.
TEST(ColumnRanks, PartsAreTheMutuallyReachingColumnsInAnOrderOfTheEdges) {
    std::mt19937 random(20270102);
    for (int round = 0; round < 400; ++round) {
        const auto columns = static_cast<Index>(1 + random() % 9);
        const Problem problem = randomDependencies(random, columns, static_cast<int>(random() % 14));
        const Lists all = dependenciesByLeftColumn(problem);
        const Lists oneLeft = groupInto(static_cast<std::size_t>(columns), [&](auto&& put) {
            for (std::size_t d = 0; d < problem.dependencies(); ++d)
                if (problem.left.length(d) == 1) put(static_cast<std::size_t>(problem.left.begin(d)[0]), static_cast<Index>(d));
        });
        for (const Lists* byLeft : {&all, &oneLeft}) {
            const std::vector<Index> rank = columnRanks(problem, *byLeft);
            const std::vector<std::vector<bool>> reach = reaches(problem, *byLeft);
            ASSERT_EQ(rank.size(), static_cast<std::size_t>(columns));
            for (std::size_t a = 0; a < rank.size(); ++a)
                for (std::size_t b = 0; b < rank.size(); ++b) {
                    const bool mutual = a == b || (reach[a][b] && reach[b][a]);
                    SCOPED_TRACE("round " + std::to_string(round) + ", columns " + std::to_string(a) + " and " +
                                 std::to_string(b));
                    EXPECT_EQ(rank[a] == rank[b], mutual);
                    if (reach[a][b] && !mutual) {
                        EXPECT_LT(rank[a], rank[b]);
                    }
                }
        }
    }
}

}  // namespace
