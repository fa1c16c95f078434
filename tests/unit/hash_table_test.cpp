#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "container/hash_table.h"

namespace {

// Slots that keep a hash the test chooses, so that it can put many keys in
// one place, or at the last slot, from which a probe goes round to the first.
struct Slot {
    std::uint32_t key = ~std::uint32_t{0};
    std::uint32_t hash = 0;
    int value = 0;
};
template <TableGrowth const& Growth>
struct TestPolicy {
    using Slot = ::Slot;
    using Key = std::uint32_t;
    static constexpr TableGrowth kGrowth = Growth;
    static bool isEmpty(const Slot& slot) { return slot.key == ~std::uint32_t{0}; }
    static std::uint32_t hashOfSlot(const Slot& slot) { return slot.hash; }
    static bool matches(const Slot& slot, std::uint32_t hash, Key key) { return slot.hash == hash && slot.key == key; }
};
using Fixed = HashTable<TestPolicy<kFixedSize>>;
using Growing = HashTable<TestPolicy<kAtHalf>>;

struct HashCase {
    const char* name;
    std::function<std::uint32_t(std::uint32_t key)> hash;
};
const std::vector<HashCase>& hashCases() {
    static const std::vector<HashCase> cases = {
        {"spread", [](std::uint32_t key) { return hashOf(key); }},
        {"all at the last slot", [](std::uint32_t) { return ~std::uint32_t{0}; }},
        {"all at the first slot", [](std::uint32_t) { return 0u; }},
        {"a few places", [](std::uint32_t key) { return (key % 5) * 0x33333333u; }},
    };
    return cases;
}

// A table of a fixed number of slots, a power of two or not, filled to all
// but one, whether made with them or reused from the last size's filled
// table: every key is found with its value, found again rather than added
// twice, and a key never added is not found.
TEST(HashTable, FixedSizeHoldsAllButOneSlotWhateverItsSize) {
    for (const HashCase& hashing : hashCases()) {
        Fixed reused;
        for (const std::uint32_t slots : {1u, 2u, 3u, 7u, 64u, 100u, 1001u, 5u}) {
            Fixed made(slots);
            reused.reuse(slots);
            for (Fixed* table : {&made, &reused}) {
                const char* how = table == &made ? "made" : "reused";
                for (std::uint32_t key = 0; key + 1 < slots; ++key) {
                    const auto added =
                        table->findOrAdd(hashing.hash(key), key, Slot{key, hashing.hash(key), int(key) * 3});
                    ASSERT_TRUE(added.second) << hashing.name << ", " << how << ", " << slots << " slots, key " << key;
                }
                EXPECT_EQ(table->size(), slots - 1);
                for (std::uint32_t key = 0; key + 1 < slots; ++key) {
                    const Slot* slot = table->find(hashing.hash(key), key);
                    ASSERT_NE(slot, nullptr) << hashing.name << ", " << how << ", " << slots << " slots, key " << key;
                    EXPECT_EQ(slot->value, int(key) * 3);
                    const auto again = table->findOrAdd(hashing.hash(key), key, Slot{key, hashing.hash(key), -1});
                    EXPECT_FALSE(again.second);
                    EXPECT_EQ(again.first, slot);
                }
                EXPECT_EQ(table->find(hashing.hash(slots), slots), nullptr)
                    << hashing.name << ", " << how << ", " << slots << " slots";
                EXPECT_EQ(table->size(), slots - 1);
            }
        }
    }
}

// A growing table, from no slots at all, through many doublings: each
// way of adding keeps every entry, a cleared or reset table holds none and
// takes them all again, and a reserved one holds them.
TEST(HashTable, GrowingKeepsEveryEntry) {
    for (const HashCase& hashing : hashCases()) {
        const std::uint32_t keys = hashing.hash(1) == hashing.hash(2) ? 300 : 5000;
        auto fill = [&](Growing& table) {
            for (std::uint32_t key = 0; key < keys; ++key) {
                const Slot slot{key, hashing.hash(key), int(key) + 1};
                if (key % 2 == 0) {
                    ASSERT_TRUE(table.findOrAdd(slot.hash, key, slot).second) << hashing.name << ", key " << key;
                } else {
                    table.add(slot);
                }
            }
        };
        auto holdsAll = [&](const Growing& table) {
            EXPECT_EQ(table.size(), keys);
            for (std::uint32_t key = 0; key < keys; ++key) {
                const Slot* slot = table.find(hashing.hash(key), key);
                ASSERT_NE(slot, nullptr) << hashing.name << ", key " << key;
                EXPECT_EQ(slot->value, int(key) + 1);
            }
            EXPECT_EQ(table.find(hashing.hash(keys), keys), nullptr);
        };
        Growing table;
        EXPECT_EQ(table.find(hashing.hash(0), 0), nullptr);
        fill(table);
        holdsAll(table);
        table.clear();
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(hashing.hash(0), 0), nullptr);
        fill(table);
        holdsAll(table);
        table.reset(64);
        EXPECT_EQ(table.find(hashing.hash(1), 1), nullptr);
        Growing reserved;
        reserved.reserve(keys);
        fill(reserved);
        holdsAll(reserved);
    }
}

// Slots that number into a list of keys the policy keeps, which drops the
// keys below a bound as the table grows: the table holds the keys its list
// kept and no other, each under its new number.
struct ListPolicy {
    struct Slot {
        int at = -1;
    };
    using Key = std::uint32_t;
    static constexpr TableGrowth kGrowth = kAtHalf;
    static bool isEmpty(Slot slot) { return slot.at < 0; }
    std::uint32_t hashOfSlot(Slot slot) const { return hashOf(keys[static_cast<std::size_t>(slot.at)]); }
    bool matches(Slot slot, std::uint32_t, Key key) const { return keys[static_cast<std::size_t>(slot.at)] == key; }
    std::size_t dropForGrowth() {
        ++growths;
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](Key key) { return key < dropBelow; }), keys.end());
        return keys.size();
    }
    template <class Visit>
    void forEachEntry(Visit&& visit) const {
        for (std::size_t i = 0; i < keys.size(); ++i) visit(Slot{static_cast<int>(i)});
    }
    std::vector<Key> keys;
    Key dropBelow = 0;
    int growths = 0;
};

TEST(HashTable, GrowthDropsWhatItsListNoLongerNeeds) {
    HashTable<ListPolicy> table;
    ListPolicy& list = table.policy();
    auto add = [&](std::uint32_t key) {
        const auto found = table.findOrMake(hashOf(key), key, [&]() {
            list.keys.push_back(key);
            return ListPolicy::Slot{static_cast<int>(list.keys.size() - 1)};
        });
        ASSERT_TRUE(found.second) << "key " << key;
        ASSERT_EQ(list.keys[static_cast<std::size_t>(found.first->at)], key);
    };
    for (std::uint32_t key = 0; key < 5000; ++key) {
        list.dropBelow = key / 4 * 3;
        add(key);
    }
    EXPECT_GT(list.growths, 3);
    EXPECT_EQ(table.size(), list.keys.size());
    for (std::uint32_t key = 0; key < 5000; ++key) {
        const auto* slot = table.find(hashOf(key), key);
        const bool kept = std::find(list.keys.begin(), list.keys.end(), key) != list.keys.end();
        ASSERT_EQ(slot != nullptr, kept) << "key " << key;
        if (slot) {
            EXPECT_EQ(list.keys[static_cast<std::size_t>(slot->at)], key);
        }
    }
    EXPECT_LT(list.keys.size(), 5000u / 2);
}

}  // namespace
