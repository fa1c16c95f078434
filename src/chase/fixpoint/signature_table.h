// The full fixpoint's table of signatures (signatures.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "container/hash_table.h"
#include "problem/problem.h"

// For each dependency whose left side names several columns, its rows by
// their signature, the tuple of their classes on the left side ("a" as -1):
// one row, the holder, for each signature some row has had, of those whose
// shared classes are all too large to be gone through (the others are found
// through their smallest class, signatures.h). Two rows of one
// signature agree on the left side, so a row that takes a signature already
// held is equated with its holder on the right (congruence closure, as
// Downey, Sethi and Tarjan keep it), and a row has to be looked up only when
// its signature changes: when one of its cells joins a class, gains "a", or
// is in the smaller class of a merge, and once more when one of its classes
// grows too large to be gone through. Classes move whole, so every row of a
// signature moves with its holder; the entry left behind names a class that
// has gone (gone(k) tells), matches no signature again, and is dropped when
// the table grows.
template <class Gone>
class SignatureTable {
public:
    explicit SignatureTable(Gone gone) : table_(0, Policy{std::move(gone), {}, {}}) {}

    // The holder of dependency d's signature ids[0 .. count), count >= 2,
    // or -1 once row has been made its holder.
    Index holderOrInsert(Index d, const Index* ids, std::size_t count, Index row) {
        Policy& list = table_.policy();
        const Key key{d, ids, count};
        const auto found = table_.findOrMake(list.hashOf(key), key, [&]() { return list.add(key, row); });
        return found.second ? -1 : list.entries[static_cast<std::size_t>(found.first->entry)].holder;
    }

private:
    // Sixteen bytes, the ids of a left side of two columns in the entry
    // itself: a table of millions of signatures is most of the engine's
    // memory on a tableau of many shared symbols, and the lookup then reads
    // one entry, not an entry and its ids elsewhere. A longer signature is
    // kept in keys (its length, then its ids), ids[0] its place there and
    // ids[1] kLongKey, which no class number and not "a" is.
    struct Entry {
        Index dependency;
        Index holder;
        Index ids[2];
    };
    static constexpr Index kLongKey = INT32_MIN;
    // A slot names its entry: four bytes, where the entry in it would take
    // sixteen in every free slot too.
    struct Slot {
        Index entry = -1;
    };
    struct Key {
        Index dependency;
        const Index* ids;
        std::size_t count;
    };

    // The entries, in the order they came, and the ids of the long ones.
    struct Policy {
        using Slot = SignatureTable::Slot;
        using Key = SignatureTable::Key;
        // Dropping the entries that name a class gone before the table is
        // made again for the rest, with room for as many more, makes it
        // again only after as many inserts as it holds entries.
        static constexpr TableGrowth kGrowth = kAtHalf;
        static bool isEmpty(Slot slot) { return slot.entry < 0; }
        std::uint32_t hashOfSlot(Slot slot) const {
            const Entry& entry = entries[static_cast<std::size_t>(slot.entry)];
            return hashOf(Key{entry.dependency, idsOf(entry), countOf(entry)});
        }
        bool matches(Slot slot, std::uint32_t, const Key& key) const {
            const Entry& entry = entries[static_cast<std::size_t>(slot.entry)];
            if (entry.dependency != key.dependency) return false;
            if (key.count == 2) return !isLong(entry) && entry.ids[0] == key.ids[0] && entry.ids[1] == key.ids[1];
            return isLong(entry) && countOf(entry) == key.count && std::equal(key.ids, key.ids + key.count, idsOf(entry));
        }

        static std::uint32_t hashOf(const Key& key) {
            SequenceHash hash;
            hash.add(static_cast<std::uint32_t>(key.dependency));
            for (std::size_t i = 0; i < key.count; ++i) hash.add(static_cast<std::uint32_t>(key.ids[i]));
            return hash.value();
        }
        static bool isLong(const Entry& entry) { return entry.ids[1] == kLongKey; }
        const Index* idsOf(const Entry& entry) const {
            return isLong(entry) ? keys.data() + entry.ids[0] + 1 : entry.ids;
        }
        std::size_t countOf(const Entry& entry) const {
            return isLong(entry) ? static_cast<std::size_t>(keys[static_cast<std::size_t>(entry.ids[0])]) : 2;
        }

        // The slot of a new entry of key, held by row.
        Slot add(const Key& key, Index row) {
            Entry entry{key.dependency, row, {key.ids[0], key.ids[1]}};
            if (key.count > 2) {
                if (keys.size() + key.count + 1 > static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
                entry.ids[0] = static_cast<Index>(keys.size());
                entry.ids[1] = kLongKey;
                keys.push_back(static_cast<Index>(key.count));
                keys.insert(keys.end(), key.ids, key.ids + key.count);
            }
            entries.push_back(entry);
            return Slot{static_cast<Index>(entries.size() - 1)};
        }

        // The entries that name a class gone are dropped in place: the
        // list is never held twice.
        std::size_t dropForGrowth() {
            std::size_t keptEntries = 0;
            std::size_t keptKeys = 0;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                // Entries and keys move only down, past what has been read.
                Entry entry = entries[e];
                const Index* ids = idsOf(entry);
                const std::size_t count = countOf(entry);
                bool live = true;
                for (std::size_t i = 0; i < count && live; ++i) live = ids[i] < 0 || !gone(ids[i]);
                if (!live) continue;
                if (isLong(entry)) {
                    const auto from = static_cast<std::size_t>(entry.ids[0]);
                    if (keptKeys != from)  // nothing dropped yet: they are where they go
                        std::copy(keys.begin() + static_cast<std::ptrdiff_t>(from),
                                  keys.begin() + static_cast<std::ptrdiff_t>(from + count + 1),
                                  keys.begin() + static_cast<std::ptrdiff_t>(keptKeys));
                    entry.ids[0] = static_cast<Index>(keptKeys);
                    keptKeys += count + 1;
                }
                entries[keptEntries++] = entry;
            }
            entries.resize(keptEntries);
            keys.resize(keptKeys);
            return keptEntries;
        }
        template <class Visit>
        void forEachEntry(Visit&& visit) const {
            for (std::size_t e = 0; e < entries.size(); ++e) visit(Slot{static_cast<Index>(e)});
        }

        Gone gone;
        std::vector<Entry> entries;
        std::vector<Index> keys;
    };
    static_assert(DropsForGrowth<Policy>::value, "the table drops the entries of gone classes as it grows");

    HashTable<Policy> table_;
};
