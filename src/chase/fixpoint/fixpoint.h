// The full fixpoint for any number of rows, chosen whenever the quick closure
// over "a" cells leaves the verdict open: each column of the tableau as a
// partition of the rows into symbol classes. The "a" class and every shared
// row symbol's class are row sets (row_set.h); a row that still holds its
// own symbol is in no set at all, so a long chain or a wide tableau of private
// cells costs no more than its "a" cells.
//
// A dependency X -> Y makes each group of rows agreeing on X one symbol in
// every Y column ("a" when one of its rows holds "a"). Which order
// dependencies are applied in does not change the fixpoint, so "a"
// propagation comes first (the rows holding "a" on all of X against the "a"
// sets of Y), and shared symbols are made after it: most groups that would
// get one get "a" instead. After a first look, a dependency sees only what
// changed: a one-column left side the pairs of rows its column made one
// symbol, a left side of several columns the rows whose cell in one of its
// columns changed, each kept by its signature, its classes on X, so that a
// row meeting another's signature is equated with it on Y.
//
// The parts, each in files of its own in this folder, each owning its data:
// dependency_index (which dependencies a column's change concerns),
// distinguished_sets (the "a" cells), shared_classes (the shared symbols'
// classes), queues (the work waiting), equating (the one write: rows made one
// symbol in a column), spreading ("a" passed on through active units),
// one_column_joins, change_logs and signatures (how a dependency sees what
// changed on its left side); fixpoint.cpp takes the waiting work in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chase/engine.h"
#include "chase/row_set.h"
#include "chase/step_log.h"
#include "problem/problem.h"

class RowPartitions {
public:
    // steps, when not null, receives each time cells are equated, with
    // their column: replayed in order on the marked tableau they make every
    // merge the fixpoint makes, and the full row when there is one. Of the
    // tuning, its row sets' shape, the thresholds of bulk gains, signature
    // splits, whole logs and signatures found through a class, and its
    // probes.
    RowPartitions(const Problem& problem, const Lists& byLeft, const Lists& byRight, const Tuning& tuning,
                  StepLog* steps);
    ~RowPartitions();
    RowPartitions(const RowPartitions&) = delete;
    RowPartitions& operator=(const RowPartitions&) = delete;

    // Runs to the fixpoint, or until a row holds "a" in every column; true
    // in the second case.
    bool findsFullRow();
    // The row found full, or -1.
    Index fullRow() const;
    // The chased cell once findsFullRow() returned false: 0 for "a",
    // otherwise 1 + the lowest row sharing the cell's symbol (1 + the row
    // itself for its own symbol). The chase as written gives the earlier
    // row's symbol to a merged class, so this is its count of letters b.
    Index symbolOf(Index row, Index column) const;
    // symbolOf for every column of count rows from first, row after row.
    void rowSymbols(Index first, Index count, Index* cells) const;

private:
    class State;
    std::unique_ptr<State> state_;
};

// The engine: it decides every input, so it has no budget. Lossy, its
// tableau is the chased one.
Decision reachFixpoint(ChaseInput& input, std::uint64_t budget, StepLog* steps);
