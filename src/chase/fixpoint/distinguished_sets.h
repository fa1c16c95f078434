// The full fixpoint's "a" cells: per column the set of rows holding "a"
// there, per row its count of "a" cells, and the first row found with "a" in
// every column, which ends the run. A cell that gains "a" never loses it, so
// a set only grows; who makes it grow says so (count), and the counts find
// the full row without a look at any row's other columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chase/engine.h"
#include "problem/problem.h"
#include "chase/row_set.h"

// Each row's count of "a" cells, bit-sliced: plane p holds bit p of every
// row's count, 64 rows a word, so a word of rows gaining "a" in one column
// is counted with a few word operations instead of one per row (a left side
// that names no column gives every row every right column).
class RowCounters {
public:
    RowCounters(const Problem& problem, std::size_t words);
    // One more "a" cell for each row in bits of the word.
    void add(std::size_t word, std::uint64_t bits) {
        for (std::size_t p = 0; p < planes_ && bits; ++p) {
            std::uint64_t& plane = bits_[p * words_ + word];
            const std::uint64_t carry = plane & bits;
            plane ^= bits;
            bits = carry;
        }
    }
    // The rows of the word with "a" in every column.
    std::uint64_t full(std::size_t word) const {
        std::uint64_t rows = ~std::uint64_t{0};
        for (std::size_t p = 0; p < planes_; ++p) {
            const std::uint64_t plane = bits_[p * words_ + word];
            rows &= ((target_ >> p) & 1) ? plane : ~plane;
        }
        return rows;
    }

private:
    std::size_t words_;
    std::uint64_t target_;
    std::size_t planes_ = 0;
    std::vector<std::uint64_t> bits_;  // [plane * words + word]
};

class DistinguishedSets {
public:
    DistinguishedSets(const Problem& problem, const RowSpace& space, RowSetShape shape,
                      Probes* probes);

    const RowSet& of(Index column) const { return sets_[static_cast<std::size_t>(column)]; }
    // To be grown only, each gain then counted.
    RowSet& of(Index column) { return sets_[static_cast<std::size_t>(column)]; }
    const std::vector<RowSet>& all() const { return sets_; }

    // The rows in bits of the word have just gained "a" in some column.
    void count(std::size_t word, std::uint64_t bits) {
        counters_.add(word, bits);
        if (fullRow_ >= 0) return;
        if (const std::uint64_t full = counters_.full(word) & bits)
            RowSet::forEachIn(word, full, [&](Index row) {
                if (fullRow_ < 0) fullRow_ = row;
            });
    }
    // The first row found holding "a" in every column, or -1.
    Index fullRow() const { return fullRow_; }
    bool hasFullRow() const { return fullRow_ >= 0; }

    // The rows holding "a" on every left column of the dependency (every row
    // for a left side that names none), in scratch of this part that the
    // next call takes over.
    const RowSet* groupOf(std::size_t dependency);
    const RowSet& allRows();

private:
    void inBits();

    const Problem& problem_;
    RowSpace space_;
    std::vector<RowSet> sets_;  // per column, the rows holding "a"
    RowCounters counters_;      // per row, its "a" cells
    Index fullRow_ = -1;
    RowSet allRows_;  // made at the first left side that names no column
    RowSet intersection_[2];  // groupOf's, kept between dependencies for its memory
};
