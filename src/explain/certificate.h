// What makes a verdict checkable from the input alone: for a lossless
// decomposition, the row that ends with "a" in every column and the chase
// steps that lead there; for a lossy one, the chased tableau, which is a
// relation that satisfies every dependency but lacks the row of "a" cells
// that the join of its projections holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "chase/engine.h"
#include "chase/pipeline.h"
#include "explain/proof.h"
#include "problem/problem.h"

struct Certificate {
    bool lossless = false;
    // The problem row that ends full, or -1 when the relation has no
    // attributes (lossless with nothing to prove).
    Index fullRow = -1;
    Proof proof;  // its steps in the order to take them
    // Lossy: the rows that make the counterexample, in increasing order;
    // together they cover every component (each component has a row
    // holding "a" on all of its attributes). Rows of the chased tableau, or
    // without a superkey rows that hold "a" on a closed set; their cells
    // are read through counterexampleSymbols, not the run.
    std::vector<Index> counterexampleRows;
    // Lossy without a superkey: for each of counterexampleRows, the columns
    // (increasing) it holds "a" in, where it stands for more components than
    // its row's closure holds; none for the run's own row. Empty when every
    // row is the run's.
    struct Widened {
        bool widened = false;
        std::vector<Index> columns;
    };
    std::vector<Widened> counterexampleColumns;
    // Where the agreement bound parted the rows: the cells of
    // counterexampleRows, made once (the bound makes them part by part, not
    // row by row). Empty otherwise.
    ShownCells counterexampleCells;
    // The engine run the certificate comes from: its problem names the rows
    // and dependencies, and for a lossy verdict its tableau is the chased
    // tableau or the agreement bound's, or without a superkey each row's
    // closure, which counterexampleColumns widens where it says so.
    std::unique_ptr<ChaseRun> run;

    const Problem& problem() const { return run->problem(); }
    // The cells of counterexampleRows[shown .. shown + count), which must be
    // consecutive rows, as ChasedTableau::rowSymbols gives them.
    void counterexampleSymbols(std::size_t shown, Index count, Index* cells) const;
    Index counterexampleSymbol(std::size_t shown, Index column) const;
};

// The verdict of the fast engines on the problem, which must outlive the
// certificate, with its certificate: the proof sliced from the steps of
// the decision (decideWithProof), or a few rows of its tableau.
Certificate certify(const Problem& problem, std::optional<std::uint64_t> boundCellsBudget = std::nullopt);
