// A bound on the chased tableau that takes no fixpoint: which rows can ever
// agree in a column.
//
// Call a column x an ancestor of column c when a path of dependencies leads
// from x to c (from a left column of a dependency to its right columns, and
// on), c itself included; of a left side of several columns, one is enough,
// the one the fewest rows hold of those not every row ends with "a" in
// (linked_columns.h), and a left side of only such columns is as one of no
// column. Let U_c be the partition of the rows in which two
// rows are one class when a chain of rows links them, each two neighbours
// holding "a" together in an ancestor of c; when a dependency with no left
// column leads to c, all rows are one class. U holds the marked tableau
// (its "a" rows of c are one class), and it satisfies every dependency
// X -> Y: two rows one class in every column of X are one class in X's
// column that leads on, whose ancestors are ancestors of each right column y.
// The chase makes the least tableau with both properties, so it joins only
// what U joins: a row ends with "a" in c only if U_c puts it in the class
// of c's "a" rows, and ends full only if that holds for every column.
//
// The ancestors of the columns of one strongly connected part of the graph
// (through the left columns chosen) are the same, so they share U. The parts are taken in the order of the
// dependencies, a part's ancestors before it, and of the rows that can still end
// full each keeps those in the class of its "a" rows (every column's "a"
// rows of a part must be one class then). When no row is left, no row can
// end full: not lossless, with U a counterexample (it satisfies every
// dependency, each row holds "a" on its component, none is full). When the
// work passes its budget first, or rows are left, the question stays open.
//
// A ring or chain whose dependencies skip a component (Ai,Ai+1 with
// Ai->Ai+2) ends with a quadratic number of shared symbols, two rows each;
// here its rows fall apart after a part or three, in time linear in the
// parts looked at.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "chase/engine.h"
#include "chase/row_set.h"
#include "problem/problem.h"

class AgreementBound {
public:
    AgreementBound(const Problem& problem, const Lists& byLeft, const Lists& byRight);

    // True when no row can end full; false when some row still can, or the
    // work passed budget first.
    bool rowsApart(std::uint64_t budget);
    // What the test did, for the tests' record of paths.
    std::size_t partsLookedAt() const { return partsLookedAt_; }

    // U's cell, as ChasedTableau::symbolOf gives one: 0 for "a", otherwise
    // 1 + the lowest row of its class. Each call makes U of the column's
    // part again unless it was the last one made, and rowSymbols makes every
    // part's: for a counterexample of a few rows, not for a report at scale.
    Index symbolOf(Index row, Index column);
    void rowSymbols(Index first, Index count, Index* cells);

    // For a counterexample at scale, where the rows to show are chosen
    // first: U's "a" cells of every column, each part made once, kept as a
    // row set for each class of "a" rows. False, and nothing kept, once the
    // work passes budget.
    bool keepDistinguished(std::uint64_t budget);
    bool keptDistinguished() const { return !distinguishedOf_.empty(); }
    // With them kept: 0 in each column the row holds "a" in, 1 + row
    // elsewhere; enough to tell which components the row covers.
    void distinguishedCells(Index row, Index* cells) const;
    // U's cells of the given rows (increasing, distinct; shown row i is
    // rows[i]), every part made once more: the work of keepDistinguished
    // plus the cells that are not a row's own symbol.
    void cellsOfRows(const std::vector<Index>& rows, ShownCells& shown);

private:
    // Makes U of part p: false once its work passes limit. Right after U
    // of the one part leading to p, it joins p's own columns' rows to it.
    bool join(std::size_t p, std::uint64_t limit);
    // Every part once, each part that another alone leads to right after
    // that one where it can be: down a chain, each U grows from the last.
    std::vector<std::size_t> partsInChains() const;
    Index find(Index row);
    void unite(Index a, Index b);
    // One class of column c's "a" rows.
    void uniteDistinguished(std::size_t c);
    // Calls visit(row) once for each row whose class in the part last made
    // is not its own alone, or that holds "a" in one of the part's columns:
    // the only rows with a cell there other than their own symbol.
    template <class Visit>
    void forEachJoinedRow(std::size_t p, Visit&& visit);
    // The root of column c's "a" class in the part last made.
    Index distinguishedRoot(std::size_t c) { return find(*rowsOf_.begin(c)); }
    // U's cell in column c of the part last joined.
    Index cell(Index row, Index column);

    const Problem& problem_;
    const Lists& byRight_;
    Lists rowsOf_;                       // per column, the rows holding "a" in it
    Lists parts_;                        // the columns, part after part in the dependencies' order
    std::vector<Index> partOf_;          // per column, its part
    std::vector<Index> onlyBefore_;      // per part, the one part leading to it, or -1 (none or several)
    std::vector<Index> chosen_;          // per dependency, the left column it is reached through, or -1
    std::vector<Index> parent_;          // union-find of the rows; a class's root is its lowest row
    std::vector<std::uint32_t> rowStamp_, columnStamp_, dependencyStamp_;
    std::uint32_t stamp_ = 0;
    std::vector<Index> ancestors_;  // the columns reached back from a part, the part first
    std::vector<Index> joinedRows_;  // the rows stamped since the stamp last changed: joined to another
    bool everyRow_ = false;         // a dependency with no left column leads to the part joined
    std::size_t joined_ = SIZE_MAX; // the part U was last made for
    std::uint64_t work_ = 0;
    std::size_t partsLookedAt_ = 0;
    std::vector<std::uint32_t> visitStamp_;  // per row, the last visit of forEachJoinedRow to meet it
    std::uint32_t visit_ = 0;
    // Kept "a" cells: per column, its set in distinguishedSets_, or -1 where
    // every row holds "a".
    std::vector<Index> distinguishedOf_;
    std::vector<RowSet> distinguishedSets_;
};

// The bound's work limit for a problem.
std::uint64_t defaultAgreementBudget(const Problem& problem);
// What keeping the bound's "a" cells for a counterexample at scale may
// cost: 16 times the input's size, and beyond it four steps per tableau
// cell (the chain that skips a component takes about one: each part's rows
// joined to another are half the rows before it), or per row and item of
// the dependencies where that is less, the term of the full fixpoint's own
// bound.
std::uint64_t defaultBoundCellsBudget(const Problem& problem);

// The engine: lossy, with U as its tableau, when the rows fall apart;
// undecided otherwise.
Decision boundAgreement(ChaseInput& input, std::uint64_t budget, StepLog* steps);
