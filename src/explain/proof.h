// From what an engine did to a proof a reader can follow: of the engine's
// step log, only the steps the full row depends on, in the order they were
// taken (a backward slice).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "chase/cell_table.h"
#include "problem/problem.h"
#include "chase/step_log.h"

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

struct ProofStep {
    ChaseStep step;
    // The right-side columns in which the full row needs what this step
    // equates, in increasing order, each once (the step equates all of
    // them). They lie in the engine's log or in the proof's own columns.
    StepLog::Columns columns;
};

// Moved, never copied: its steps point into its columns.
struct Proof {
    Proof() = default;
    Proof(Proof&&) = default;
    Proof& operator=(Proof&&) = default;
    Proof(const Proof&) = delete;
    Proof& operator=(const Proof&) = delete;

    std::vector<ProofStep> steps;
    // True when each step gives its later row "a" in each of its columns,
    // from its earlier row, which holds "a" there by then, and no two rows
    // share a symbol in any of them: what each step changes needs no replay.
    bool spreadsOnly = false;
    // True when each step's columns are its dependency's whole right side,
    // as a chase step equates them, and each step is needed so: a sentence
    // can then name every cell its step changes. False where following the
    // right sides whole would cost more than the proof itself (a key
    // fanning out to thousands of columns, taken for one row after
    // another): each step then holds the columns the full row needs of it.
    bool wholeSteps = false;
    // Where the steps' columns lie: a step the engine took as the proof
    // needs it keeps its columns in the log (or in the problem's right
    // sides, which the log points to), which a long proof would otherwise
    // copy whole.
    std::shared_ptr<const StepLog> log;
    std::vector<Index> columns;
};

// log: chronological steps, each valid given the ones before it, whose replay
// on the marked tableau gives fullRow "a" in every column. Returns the steps
// of the log that the full row depends on, in log order; replayed alone they
// still give the full row, and each of them changes at least one cell. With
// Proof::wholeSteps, the steps are needed as chase steps, each equating its
// whole right side, not only the columns the engine equated.
Proof sliceProof(const Problem& problem, std::shared_ptr<const StepLog> log, Index fullRow);
