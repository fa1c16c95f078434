// The full fixpoint's table of signatures (row_partitions.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "problem/problem.h"

// For each dependency whose left side names several columns, its rows by
// their signature, the tuple of their classes on the left side ("a" as -1):
// one row, the holder, for each signature some row has had, of those whose
// shared classes are all too large to be gone through (the others are found
// through their smallest class, row_partitions.cpp). Two rows of one
// signature agree on the left side, so a row that takes a signature already
// held is equated with its holder on the right (congruence closure, as
// Downey, Sethi and Tarjan keep it), and a row has to be looked up only when
// its signature changes: when one of its cells joins a class, gains "a", or
// is in the smaller class of a merge, and once more when one of its classes
// grows too large to be gone through. Classes move whole, so every row of a
// signature moves with its holder; the entry left behind names a class that
// has gone, matches no signature again, and is dropped when the table grows.
class SignatureTable {
public:
    // The holder of dependency d's signature ids[0 .. count), count >= 2,
    // or -1 once row has been made its holder; gone(k) tells a class that
    // has gone.
    template <class Gone>
    Index holderOrInsert(Index d, const Index* ids, std::size_t count, Index row, Gone&& gone) {
        if ((entries_.size() + 1) * 2 > slots_.size()) grow(gone);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hashOf(d, ids, count) & mask;; i = (i + 1) & mask) {
            const Index at = slots_[i];
            if (at < 0) {
                slots_[i] = static_cast<Index>(entries_.size());
                entries_.push_back(Entry{d, row, {ids[0], ids[1]}});
                if (count > 2) {
                    if (keys_.size() + count + 1 > static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
                    entries_.back().ids[0] = static_cast<Index>(keys_.size());
                    entries_.back().ids[1] = kLongKey;
                    keys_.push_back(static_cast<Index>(count));
                    keys_.insert(keys_.end(), ids, ids + count);
                }
                return -1;
            }
            const Entry& entry = entries_[static_cast<std::size_t>(at)];
            if (entry.dependency == d && matches(entry, ids, count)) return entry.holder;
        }
    }

private:
    // Sixteen bytes, the ids of a left side of two columns in the entry
    // itself: a table of millions of signatures is most of the engine's
    // memory on a tableau of many shared symbols, and the lookup then reads
    // one entry, not an entry and its ids elsewhere. A longer signature is
    // kept in keys_ (its length, then its ids), ids[0] its place there and
    // ids[1] kLongKey, which no class number and not "a" is.
    struct Entry {
        Index dependency;
        Index holder;
        Index ids[2];
    };
    static constexpr Index kLongKey = INT32_MIN;

    static std::uint32_t hashOf(Index d, const Index* ids, std::size_t count) {
        std::uint64_t hash = static_cast<std::uint64_t>(d) * 0x9E3779B97F4A7C15ULL;
        for (std::size_t i = 0; i < count; ++i)
            hash = (hash ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(ids[i]))) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::uint32_t>(hash ^ (hash >> 31));
    }
    static bool isLong(const Entry& entry) { return entry.ids[1] == kLongKey; }
    const Index* idsOf(const Entry& entry) const {
        return isLong(entry) ? keys_.data() + entry.ids[0] + 1 : entry.ids;
    }
    std::size_t countOf(const Entry& entry) const {
        return isLong(entry) ? static_cast<std::size_t>(keys_[static_cast<std::size_t>(entry.ids[0])]) : 2;
    }
    bool matches(const Entry& entry, const Index* ids, std::size_t count) const {
        if (count == 2) return !isLong(entry) && entry.ids[0] == ids[0] && entry.ids[1] == ids[1];
        return isLong(entry) && countOf(entry) == count && std::equal(ids, ids + count, idsOf(entry));
    }

    // Drops the entries that name a class gone, in place, then makes room
    // for four times the rest: a table is remade only after as many inserts
    // as it holds entries, and is never held twice.
    template <class Gone>
    void grow(Gone&& gone) {
        std::size_t keptEntries = 0;
        std::size_t keptKeys = 0;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            // Entries and keys move only down, past what has been read.
            Entry entry = entries_[e];
            const Index* ids = idsOf(entry);
            const std::size_t count = countOf(entry);
            bool live = true;
            for (std::size_t i = 0; i < count && live; ++i) live = ids[i] < 0 || !gone(ids[i]);
            if (!live) continue;
            if (isLong(entry)) {
                const auto from = static_cast<std::size_t>(entry.ids[0]);
                if (keptKeys != from)  // nothing dropped yet: they are where they go
                    std::copy(keys_.begin() + static_cast<std::ptrdiff_t>(from),
                              keys_.begin() + static_cast<std::ptrdiff_t>(from + count + 1),
                              keys_.begin() + static_cast<std::ptrdiff_t>(keptKeys));
                entry.ids[0] = static_cast<Index>(keptKeys);
                keptKeys += count + 1;
            }
            entries_[keptEntries++] = entry;
        }
        entries_.resize(keptEntries);
        keys_.resize(keptKeys);
        std::size_t size = 64;
        while (size < 4 * (keptEntries + 1)) size *= 2;
        slots_ = std::vector<Index>();
        slots_.assign(size, -1);
        for (std::size_t e = 0; e < keptEntries; ++e) {
            const Entry& entry = entries_[e];
            std::size_t i = hashOf(entry.dependency, idsOf(entry), countOf(entry)) & (size - 1);
            while (slots_[i] >= 0) i = (i + 1) & (size - 1);
            slots_[i] = static_cast<Index>(e);
        }
    }

    std::vector<Index> slots_;  // open addressing, linear probing: entry or -1
    std::vector<Entry> entries_;
    std::vector<Index> keys_;
};
