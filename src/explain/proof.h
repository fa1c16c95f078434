// From what an engine did to a proof a reader can follow: of the engine's
// step log, only the steps the full row depends on, in the order they were
// taken (a backward slice).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "chase/problem.h"

// A cell's number in a hash of cells: rows times columns overflow 32 bits.
inline std::uint64_t cellKey(const Problem& problem, Index row, Index column) {
    return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(problem.columns) +
           static_cast<std::uint64_t>(column);
}

// True when the marking puts "a" in the cell: the row's component lists the
// column.
inline bool isMarked(const Problem& problem, Index row, Index column) {
    const auto r = static_cast<std::size_t>(row);
    return std::binary_search(problem.rows.begin(r), problem.rows.end(r), column);
}

// The root of node's class in a union-find held as parent links, halving
// the path on the way.
inline Index findRoot(std::vector<Index>& parent, Index node) {
    auto at = [&parent](Index i) -> Index& { return parent[static_cast<std::size_t>(i)]; };
    while (at(node) != node) {
        at(node) = at(at(node));
        node = at(node);
    }
    return node;
}

// Cells numbered as they are first met, in an open-addressing table: a proof
// over a large step log meets millions of cells, and a heap node for each
// would cost more than the log.
class CellNumbers {
public:
    // The cell's number; a cell met for the first time gets next.
    Index numberOf(std::uint64_t key, Index next) {
        if ((size_ + 1) * 2 > keys_.size()) grow();
        const std::size_t at = place(key);
        if (keys_[at] == key) return values_[at];
        keys_[at] = key;
        values_[at] = next;
        ++size_;
        return next;
    }

    // The cell's number, or -1 when it has none.
    Index find(std::uint64_t key) const {
        if (keys_.empty()) return -1;
        const std::size_t at = place(key);
        return keys_[at] == key ? values_[at] : -1;
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    // Where key is, or the empty slot where it would go.
    std::size_t place(std::uint64_t key) const {
        std::uint64_t x = key;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        const std::size_t mask = keys_.size() - 1;
        std::size_t s = static_cast<std::size_t>(x ^ (x >> 31)) & mask;
        while (keys_[s] != kEmpty && keys_[s] != key) s = (s + 1) & mask;
        return s;
    }
    void grow() {
        std::vector<std::uint64_t> oldKeys = std::move(keys_);
        std::vector<Index> oldValues = std::move(values_);
        keys_.assign(std::max<std::size_t>(64, oldKeys.size() * 2), kEmpty);
        values_.assign(keys_.size(), -1);
        for (std::size_t s = 0; s < oldKeys.size(); ++s) {
            if (oldKeys[s] == kEmpty) continue;
            const std::size_t at = place(oldKeys[s]);
            keys_[at] = oldKeys[s];
            values_[at] = oldValues[s];
        }
    }
    // Apart, so that a slot costs 12 bytes rather than a padded 16.
    std::vector<std::uint64_t> keys_;
    std::vector<Index> values_;
    std::size_t size_ = 0;
};

struct ProofStep {
    ChaseStep step;
    // The right-side columns in which the full row needs what this step
    // equates, in increasing order (the step equates all of them).
    std::vector<Index> columns;
};

// log: chronological steps, each valid given the ones before it, whose replay
// on the marked tableau gives fullRow "a" in every column. Returns the steps
// of the log that the full row depends on, in log order; replayed alone they
// still give the full row, and each of them changes at least one cell.
std::vector<ProofStep> sliceProof(const Problem& problem, const std::vector<ChaseStep>& log,
                                  Index fullRow);
