#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "chase/fixpoint/signature_table.h"

namespace {

using Signature = std::pair<Index, std::vector<Index>>;  // dependency, ids

// Signatures of two, three and five columns under three dependencies, with
// "a" (-1) among the classes, while classes go in order of their numbers:
// each growth of the table must keep every signature of classes still
// there, its ids moved with it, and may drop only those naming one gone.
TEST(SignatureTable, KeepsLiveSignaturesThroughGrowth) {
    std::mt19937_64 random(5);
    std::map<Signature, Index> held;
    Index goneBelow = 0;
    auto gone = [&](Index k) { return k < goneBelow; };
    SignatureTable<decltype(gone)> table(gone);
    const std::size_t widths[] = {2, 3, 5};
    for (Index row = 0; row < 20000; ++row) {
        const auto d = static_cast<Index>(random() % 3);
        std::vector<Index> ids(widths[d]);
        for (Index& id : ids) id = random() % 4 == 0 ? -1 : goneBelow + static_cast<Index>(random() % 300);
        const auto found = held.find({d, ids});
        const Index holder = table.holderOrInsert(d, ids.data(), ids.size(), row);
        if (found == held.end()) {
            EXPECT_EQ(holder, -1) << "row " << row;
            held[{d, ids}] = row;
        } else {
            EXPECT_EQ(holder, found->second) << "row " << row;
        }
        if (row % 50 == 49) ++goneBelow;
    }
    // Every live signature, looked up once more, still has its holder.
    std::size_t live = 0;
    for (const auto& [signature, holder] : held) {
        const std::vector<Index>& ids = signature.second;
        if (std::any_of(ids.begin(), ids.end(), [&](Index k) { return k >= 0 && gone(k); })) continue;
        ++live;
        EXPECT_EQ(table.holderOrInsert(signature.first, ids.data(), ids.size(), -7), holder);
    }
    EXPECT_GT(live, 1000u);
}

// The same ids under two dependencies, and ids that differ in one place
// only, the last included, are different signatures.
TEST(SignatureTable, TellsApartSignaturesDifferingInOnePlace) {
    auto none = [](Index) { return false; };
    SignatureTable<decltype(none)> table(none);
    const std::vector<std::vector<Index>> signatures = {
        {3, 4}, {3, 5}, {4, 4}, {-1, 4}, {3, 4, 5}, {3, 4, 6}, {3, 7, 5}, {9, 4, 5}, {-1, -1, 5},
    };
    Index row = 0;
    for (const Index d : {0, 1})
        for (const auto& ids : signatures) EXPECT_EQ(table.holderOrInsert(d, ids.data(), ids.size(), row++), -1);
    row = 0;
    for (const Index d : {0, 1})
        for (const auto& ids : signatures) EXPECT_EQ(table.holderOrInsert(d, ids.data(), ids.size(), 100), row++);
}

}  // namespace
