// The full fixpoint's shared row symbols: each is a class, the set of rows
// holding it in its column, and this part keeps the classes and, per
// column, where each cell's class is found. A cell holds "a"
// (distinguished_sets.h), a shared symbol, or its row's own symbol, which is
// in no class at all: a long chain or a wide tableau of private cells costs
// nothing here. Classes only merge (the smaller into the larger) or go into
// "a", and a class that has gone keeps where it went, so that a number held
// elsewhere (a signature, a part of a split) can be told gone (alive).
// Which class a cell is in is asked for every cell the fixpoint reads, so
// classOf and classesOf are here, inline.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "chase/cell_table.h"
#include "chase/engine.h"
#include "problem/problem.h"
#include "chase/row_set.h"
#include "container/chunked_array.h"

// Lookup results besides a shared class's number.
constexpr Index kDistinguishedClass = -1;
constexpr Index kPrivate = -2;

struct SharedClass {
    RowSet members;
    Index column = 0;
    Index parent = 0;  // itself while alive; where it went (a class or "a") once gone
    Index lowest = 0;  // the lowest member row: its symbol is the class's
};

// The cells of one column that joined a shared class while it was a list:
// row to the class that holds it now (a class merged into another has its
// rows' entries rewritten, which costs no more than noting them changed,
// so a lookup reads one place, never a chain of merges). A table while
// they are few, an array of every row once they are a quarter of the rows,
// where the table (eight bytes a slot, at most half of them taken) would
// take more: a column of thousands of small classes costs four bytes a
// cell.
class ColumnCells {
public:
    bool array() const { return !dense_.empty(); }
    Index find(Index row) const {
        if (!dense_.empty()) return dense_[static_cast<std::size_t>(row)];
        return sparse_.find(static_cast<std::uint32_t>(row));
    }
    // Names k for the row if it has an entry; a row without one is left so.
    void rewrite(Index row, Index k) {
        if (dense_.empty()) {
            sparse_.replace(static_cast<std::uint32_t>(row), k);
        } else if (dense_[static_cast<std::size_t>(row)] >= 0) {
            dense_[static_cast<std::size_t>(row)] = k;
        }
    }
    void prefetch(Index row) const {
        if (!dense_.empty()) bits::prefetch(&dense_[static_cast<std::size_t>(row)]);
        else sparse_.prefetch(static_cast<std::uint32_t>(row));
    }
    void insert(Index row, Index k, Index rows) {
        if (dense_.empty()) {
            sparse_.insert(static_cast<std::uint32_t>(row), k);
            if (++count_ * 4 < static_cast<std::size_t>(rows)) return;
            // The table names each row's class as it is now.
            dense_.assign(static_cast<std::size_t>(rows), -1);
            for (Index r = 0; r < rows; ++r) dense_[static_cast<std::size_t>(r)] = sparse_.find(static_cast<std::uint32_t>(r));
            sparse_ = BasicCellTable<std::uint32_t>();
            return;
        }
        dense_[static_cast<std::size_t>(row)] = k;
    }

private:
    BasicCellTable<std::uint32_t> sparse_;
    std::vector<Index> dense_;
    std::size_t count_ = 0;
};

// The shared classes of one column. A class whose members are bits is
// looked up by its bits, so those are kept apart; the list of the others may
// hold classes that have since gone, dropped when met.
struct ColumnClasses {
    std::vector<Index> dense;
    std::vector<Index> sparse;
    ColumnCells cells;
};

class SharedClasses {
public:
    SharedClasses(std::size_t columns, const RowSpace& space, Probes* probes)
        : space_(space), columns_(columns), hasClasses_(columns, 0), probes_(probes) {}

    const SharedClass& operator[](Index k) const { return classes_[static_cast<std::size_t>(k)]; }
    const RowSet& members(Index k) const { return classes_[static_cast<std::size_t>(k)].members; }
    Index sizeOf(Index k) const { return classes_[static_cast<std::size_t>(k)].members.size(); }
    bool alive(Index k) const { return classes_[static_cast<std::size_t>(k)].parent == k; }
    // The symbol of a cell not holding "a" in shared class k, or in none
    // (kPrivate): the class's lowest row, or the row's own.
    Index symbolOf(Index k, Index row) const {
        return 1 + (k >= 0 ? classes_[static_cast<std::size_t>(k)].lowest : row);
    }
    void prefetchSymbol(Index k) const { bits::prefetch(&classes_[static_cast<std::size_t>(k)].lowest); }

    // Whether the column has shared classes: the place of its ColumnClasses,
    // or -1 while it has none.
    Index slot(Index column) const {
        if (!hasClasses_[static_cast<std::size_t>(column)]) return -1;
        return slotOf_[static_cast<std::size_t>(column)];
    }
    // The column's classes that are bits; it must have classes.
    const std::vector<Index>& denseOf(Index column) const {
        return columnClasses_[static_cast<std::size_t>(slot(column))].dense;
    }
    // What going through the column's classes costs, a word of rows for each
    // that is bits and two for each that is a list, beside the words of rows
    // given.
    std::size_t passCost(Index column, std::size_t words) const {
        const Index at = slot(column);
        std::size_t cost = words;
        if (at >= 0) {
            const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
            cost += lists.dense.size() * words + 2 * lists.sparse.size();
        }
        return cost;
    }

    // The live shared class holding the cell, or kPrivate; the cell must not
    // hold "a".
    Index classOf(Index row, Index column) const {
        const Index at = slot(column);
        if (at < 0) return kPrivate;
        const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        const Index k = lists.cells.find(row);
        return k >= 0 ? k : inDenseClass(lists, row);
    }

    // classOf of count rows in column, with kDistinguishedClass for a row
    // holding "a" there (distinguished, the column's "a" set), into out.
    // Each lookup is a load far from the last, and a batch has no row
    // waiting on another's: so the entries of rows a few places ahead are
    // loaded while a row is looked up, instead of waiting out every miss in
    // turn.
    void classesOf(const Index* rows, std::size_t count, Index column, const RowSet& distinguished,
                   Index* out) const {
        constexpr std::size_t kAhead = 8;
        const Index at = slot(column);
        if (at < 0) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = distinguished.contains(rows[i]) ? kDistinguishedClass : kPrivate;
            return;
        }
        const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) lists.cells.prefetch(rows[i]);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) lists.cells.prefetch(rows[i + kAhead]);
            if (distinguished.contains(rows[i])) {
                out[i] = kDistinguishedClass;
                continue;
            }
            const Index k = lists.cells.find(rows[i]);
            out[i] = k >= 0 ? k : inDenseClass(lists, rows[i]);
        }
    }

    // The live shared classes of column x; drops the gone ones from its list.
    template <class Visit>
    void forEachClass(Index x, Visit&& visit) {
        const Index at = slot(x);
        if (at < 0) return;
        ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        for (const Index k : lists.dense) visit(k);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lists.sparse.size(); ++i) {
            const Index k = lists.sparse[i];
            if (!alive(k) || classes_[static_cast<std::size_t>(k)].members.dense()) continue;
            lists.sparse[kept++] = k;
            visit(k);
        }
        lists.sparse.resize(kept);
    }

    // A new class in column, empty, with lowest for its symbol's row.
    Index newClass(Index column, Index lowest);
    // The rows (increasing, count >= 1, in no class of k's column) join
    // class k.
    void addRows(Index k, const Index* rows, std::size_t count);
    // Classes a and b of one column become one, the smaller going into the
    // larger, which is returned. Before anything moves, noting(into, from)
    // is told which goes where.
    template <class Noting>
    Index merge(Index a, Index b, Noting&& noting) {
        if (sizeOf(b) > sizeOf(a)) std::swap(a, b);
        noting(classes_[static_cast<std::size_t>(a)], classes_[static_cast<std::size_t>(b)]);
        moveInto(a, b);
        return a;
    }
    // The class k has gone into another class or into "a" (kDistinguishedClass).
    void drop(Index k, Index into);

private:
    Index inDenseClass(const ColumnClasses& lists, Index row) const {
        for (const Index dense : lists.dense)
            if (classes_[static_cast<std::size_t>(dense)].members.contains(row)) return dense;
        return kPrivate;
    }
    ColumnClasses& columnClassesOf(Index column);
    void moveInto(Index into, Index from);
    void becameDense(Index k);

    RowSpace space_;
    std::size_t columns_;
    // In chunks (of 2^10 classes): groups point into it while it grows.
    ChunkedArray<SharedClass, 10> classes_;
    // Per column, whether it has classes, and its ColumnClasses where it has:
    // four bytes a column, made when the first shared symbol is, since
    // classOf asks for it at every cell it reads.
    std::vector<std::uint8_t> hasClasses_;
    std::vector<Index> slotOf_;
    std::vector<ColumnClasses> columnClasses_;
    Probes* probes_;
};
