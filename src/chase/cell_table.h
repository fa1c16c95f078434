// Cells of a tableau, numbered by row * columns + column, each with an Index,
// in an open-addressing table with linear probing: the fixpoint keeps the
// cells of shared classes in one, a proof the cells it meets, and either may
// hold millions of them, where a heap node per entry would cost more than the
// entries. No key is ~0, which no cell's number (nor, in a table of one
// column's rows, a row) reaches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "container/hash_table.h"
#include "problem/problem.h"

// A cell's number: rows times columns overflow 32 bits.
inline std::uint64_t cellKey(const Problem& problem, Index row, Index column) {
    return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(problem.columns) +
           static_cast<std::uint64_t>(column);
}

// Key: a cell's number, or a narrower key where the table is of one
// column's rows (their slots take half the room).
template <class CellKey>
class BasicCellTable {
    using Key = CellKey;

public:
    // The cell's value, or -1 when it has none.
    Index find(Key key) const {
        const Slot* slot = table_.find(hashOf(key), key);
        return slot ? slot->value : -1;
    }
    // Gives a key that is in the table the value; the table never grows.
    void replace(Key key, Index value) {
        if (Slot* slot = table_.find(hashOf(key), key)) slot->value = value;
    }
    // Starts loading the slot where a probe for key begins.
    void prefetch(Key key) const { table_.prefetch(hashOf(key)); }
    // Gives the cell value, in place of any it had.
    void insert(Key key, Index value) { table_.findOrAdd(hashOf(key), key, Slot{key, value}).first->value = value; }
    // The cell's value; a cell met for the first time gets next.
    Index numberOf(Key key, Index next) { return table_.findOrAdd(hashOf(key), key, Slot{key, next}).first->value; }

private:
    static constexpr Key kEmpty = static_cast<Key>(~Key{0});
    struct Slot {
        Key key = kEmpty;
        Index value = -1;
    };
    // The key is its own check, and its hash is taken again when the table
    // grows (at most half of it taken once a key is in).
    struct Policy {
        using Slot = BasicCellTable::Slot;
        using Key = BasicCellTable::Key;
        static constexpr TableGrowth kGrowth = kAtHalf;
        static bool isEmpty(const Slot& slot) { return slot.key == kEmpty; }
        static std::uint32_t hashOfSlot(const Slot& slot) { return hashOf(slot.key); }
        static bool matches(const Slot& slot, std::uint32_t, Key key) { return slot.key == key; }
    };
    HashTable<Policy> table_;
};
using CellTable = BasicCellTable<std::uint64_t>;

// A value per cell, 0 for a cell never given one (Value an unsigned or
// Index type; values above 0 fit an Index). When the tableau's cells are not
// many more than those to be written, one array of all of them, taken zeroed
// from the allocator so that only the pages written are ever touched: on a
// machine where a fresh page costs microseconds, a table grown by doubling
// costs more in pages than in probes, and a narrower Value fewer pages.
// Otherwise a CellTable of the cells written.
template <class Value = Index>
class CellMap {
public:
    // cells: how many cells the tableau has; written: about how many will be
    // given a value.
    CellMap(std::uint64_t cells, std::uint64_t written) {
        // A CellTable holds a written cell in about 32 bytes, the array any
        // cell in sizeof(Value).
        if (cells * sizeof(Value) <= 32 * written) {
            dense_.reset(static_cast<Value*>(
                std::calloc(static_cast<std::size_t>(std::max<std::uint64_t>(cells, 1)), sizeof(Value))));
            if (!dense_) throw std::bad_alloc();
        }
    }
    // True when every cell is in the one array.
    bool dense() const { return dense_ != nullptr; }
    Value get(std::uint64_t key) const {
        if (dense_) return dense_[static_cast<std::size_t>(key)];
        return static_cast<Value>(std::max<Index>(sparse_.find(key), 0));
    }
    void set(std::uint64_t key, Value value) {
        if (dense_) dense_[static_cast<std::size_t>(key)] = value;
        else sparse_.insert(key, static_cast<Index>(value));
    }

private:
    struct Free {
        void operator()(Value* p) const { std::free(p); }
    };
    std::unique_ptr<Value[], Free> dense_;
    CellTable sparse_;
};
