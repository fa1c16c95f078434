// The full fixpoint's one write: rows that agree on a dependency's left side
// made one symbol in one of its right columns, "a" when one of them holds it
// there (give), else one shared symbol (the largest class among them takes
// the others). Every other part finds rows that agree and hands them here;
// this part changes the "a" sets and the classes, logs each step, and tells
// whoever must see a change: each row's gain of "a" waits for its column to
// be passed on (the gains queue), a pair of rows made one symbol waits for
// the column's one-column left sides (the joins queue), and a cell that
// changed is noted for the left sides of several columns (change_logs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bits.h"
#include "chase/fixpoint/change_logs.h"
#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/engine.h"
#include "chase/fixpoint/queues.h"
#include "chase/fixpoint/shared_classes.h"
#include "problem/problem.h"
#include "chase/row_set.h"
#include "chase/step_log.h"

class Equating {
public:
    // bulkGainRows: see Tuning (0 for the engine's choice); bulk:
    // where the dependencies on a column go when it gains that many rows at
    // once.
    Equating(const Problem& problem, const RowSpace& space, StepLog* steps, const DependencyIndex& index,
             DistinguishedSets& sets, SharedClasses& classes, ChangeLogs& logs, ColumnQueue<PendingWord>& gains,
             ColumnQueue<Index>& joins, DependencyQueue& bulk, std::uint64_t bulkGainRows,
             Probes* probes);

    // The rows of group agree on dependency d's left side: one symbol for
    // all of them in column y.
    void equate(Index d, const RowSet& group, Index y);
    // equate for two rows.
    void equatePair(Index d, Index first, Index second, Index y);
    // Every group of agreeing rows of d, the ones on shared symbols
    // included: the classes of a one-column left side, or every row for one
    // that names no column. A left side of several columns is looked at
    // whole once, at the start: its rows holding "a" on all of it are then
    // its only rows that agree, and every change after that reaches it row
    // by row (change_logs.h).
    void equateEverywhere(Index d);
    // "a" for every row of group in column y; witness holds it already. A
    // row in a shared class takes its whole class along.
    void give(Index d, const RowSet& group, Index y, Index witness);
    // give, leaving a gain of many rows to be passed on row by row.
    void giveRows(Index d, const RowSet& group, Index y, Index witness);

private:
    void shareSymbol(Index d, const RowSet& group, Index y);
    Index mergeClasses(Index a, Index b);

    // The rows in bits of the word have just gained "a" in column.
    void counted(Index column, std::size_t word, std::uint64_t bits) {
        sets_.count(word, bits);
        gainedRows_ += static_cast<std::uint64_t>(bits::popcount(bits));
        if (!index_.passesOn(column)) return;
        std::vector<PendingWord>& waiting = gains_.items(column);
        if (!waiting.empty() && waiting.back().word == word) waiting.back().bits |= bits;
        else waiting.push_back(PendingWord{word, bits});
        gains_.queue(column);
    }

    const Problem& problem_;
    RowSpace space_;
    StepLog* steps_;
    const DependencyIndex& index_;
    DistinguishedSets& sets_;
    SharedClasses& classes_;
    ChangeLogs& logs_;
    ColumnQueue<PendingWord>& gains_;
    ColumnQueue<Index>& joins_;
    DependencyQueue& bulk_;
    Probes* probes_;
    std::uint64_t bulkGainRows_;
    std::uint64_t gainedRows_ = 0;  // by the giving under way

    // Scratch, kept between calls for its memory.
    RowSet pair_;
    std::vector<Index> rows_;
    std::vector<Index> privateRows_;
    std::vector<const RowSet*> groups_;
    RowSet firstGroup_;
};
