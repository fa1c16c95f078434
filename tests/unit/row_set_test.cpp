#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "chase/row_set.h"

namespace {

using Rows = std::set<Index>;

Rows rowsOf(const RowSet& set) {
    Rows rows;
    Index last = -1;
    set.forEach([&](Index row) {
        EXPECT_GT(row, last) << "rows out of order";
        last = row;
        rows.insert(row);
    });
    EXPECT_EQ(static_cast<std::size_t>(set.size()), rows.size());
    return rows;
}

void fill(RowSet& set, const Rows& rows, const RowSpace& space) {
    const std::vector<Index> list(rows.begin(), rows.end());
    set.assign(list.data(), list.size(), space);
}

Rows randomRows(std::mt19937_64& random, Index universe) {
    Rows rows;
    // Sizes around the list/bits threshold as well as far from it.
    const std::size_t count = random() % 3 == 0 ? random() % (static_cast<std::size_t>(universe) + 1) : random() % 6;
    while (rows.size() < std::min<std::size_t>(count, static_cast<std::size_t>(universe)))
        rows.insert(static_cast<Index>(random() % static_cast<std::uint64_t>(universe)));
    return rows;
}

// Every operation against std::set on random sets, for each shape and for
// universes on both sides of a word's 64 rows.
TEST(RowSet, OperationsMatchOrderedSets) {
    std::mt19937_64 random(12);
    for (const RowSetShape shape : {RowSetShape::kChosen, RowSetShape::kAlwaysSparse, RowSetShape::kAlwaysDense}) {
        for (const Index universe : {1, 2, 63, 64, 65, 130, 1000}) {
            const RowSpace space = RowSpace::of(universe, shape);
            for (int round = 0; round < 200; ++round) {
                const Rows a = randomRows(random, universe);
                const Rows b = randomRows(random, universe);
                RowSet left;
                RowSet right;
                fill(left, a, space);
                fill(right, b, space);
                ASSERT_EQ(rowsOf(left), a);
                EXPECT_EQ(left.dense(), static_cast<Index>(a.size()) > space.denseAbove);
                EXPECT_EQ(left.first(), a.empty() ? -1 : *a.begin());
                for (Index row = 0; row < universe; ++row) ASSERT_EQ(left.contains(row), a.count(row) == 1);
                for (std::size_t word = 0; word < space.words; ++word) {
                    std::uint64_t bits = 0;
                    for (const Index row : a)
                        if (static_cast<std::size_t>(row) / 64 == word) bits |= std::uint64_t{1} << (row % 64);
                    ASSERT_EQ(left.wordBits(word), bits) << "word " << word;
                }
                // Bits however few its rows: the same set.
                RowSet asBits;
                fill(asBits, a, space);
                asBits.makeBits(space);
                EXPECT_TRUE(asBits.dense());
                EXPECT_EQ(rowsOf(asBits), a);
                for (Index row = 0; row < universe; ++row) ASSERT_EQ(asBits.contains(row), a.count(row) == 1);

                Rows both;
                std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
                RowSet meet;
                meet.pushBack(0, space);  // a used set, to be overwritten
                RowSet::intersect(left, right, meet, space);
                EXPECT_EQ(rowsOf(meet), both);
                EXPECT_EQ(RowSet::firstCommon(left, right), both.empty() ? -1 : *both.begin());
                EXPECT_EQ(RowSet::isSubset(left, right), std::includes(b.begin(), b.end(), a.begin(), a.end()));

                std::vector<Index> lacking;
                RowSet::difference(left, right, lacking);
                std::vector<Index> expectedLacking;
                std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expectedLacking));
                EXPECT_EQ(lacking, expectedLacking);

                // The union reports exactly the rows it adds, in order; the
                // intersection of two sets in bits (few rows, still bits)
                // must merge into a list too.
                for (const RowSet* source : {&right, &meet}) {
                    RowSet target;
                    fill(target, a, space);
                    const Rows added = rowsOf(*source);
                    std::vector<Index> gained;
                    target.unite(*source, space, [&](std::size_t word, std::uint64_t bits) {
                        RowSet::forEachIn(word, bits, [&](Index row) { gained.push_back(row); });
                    });
                    Rows all = a;
                    all.insert(added.begin(), added.end());
                    EXPECT_EQ(rowsOf(target), all);
                    std::vector<Index> expectedGained;
                    std::set_difference(added.begin(), added.end(), a.begin(), a.end(),
                                        std::back_inserter(expectedGained));
                    EXPECT_EQ(gained, expectedGained);
                    EXPECT_EQ(target.dense(), static_cast<Index>(all.size()) > space.denseAbove ||
                                                  static_cast<Index>(a.size()) > space.denseAbove);
                }
            }
        }
    }
}

// The list turns into bits on the row that passes the threshold, not on a
// union that only might: two rows a word.
TEST(RowSet, ListsTurnIntoBitsWhenTheUnionPassesTwoRowsAWord) {
    const RowSpace space = RowSpace::of(130, RowSetShape::kChosen);  // three words
    ASSERT_EQ(space.denseAbove, 6);
    RowSet set;
    for (Index row = 0; row < 6; ++row) set.pushBack(row * 20, space);
    EXPECT_FALSE(set.dense());
    RowSet same;
    for (Index row = 0; row < 6; ++row) same.pushBack(row * 20, space);
    set.unite(same, space, [](std::size_t, std::uint64_t) {});
    EXPECT_FALSE(set.dense()) << "twelve rows given, six in the union";
    set.pushBack(129, space);
    EXPECT_TRUE(set.dense());
    EXPECT_EQ(rowsOf(set), (Rows{0, 20, 40, 60, 80, 100, 129}));
}

// Up to two rows live in the object; a move leaves the source empty and
// usable.
TEST(RowSet, MovesKeepTheRows) {
    const RowSpace space = RowSpace::of(1000, RowSetShape::kChosen);
    for (const Index count : {1, 2, 3, 40}) {
        RowSet source;
        for (Index row = 0; row < count; ++row) source.pushBack(row * 7, space);
        RowSet moved(std::move(source));
        EXPECT_EQ(moved.size(), count);
        EXPECT_EQ(moved.first(), 0);
        EXPECT_TRUE(source.empty());  // NOLINT: the moved-from state is specified
        source.pushBack(5, space);
        EXPECT_EQ(rowsOf(source), Rows{5});
        RowSet assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.size(), count);
    }
}

}  // namespace
