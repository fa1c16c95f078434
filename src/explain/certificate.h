// What makes a verdict checkable from the input alone: for a lossless
// decomposition, the row that ends with "a" in every column and the chase
// steps that lead there; for a lossy one, the chased tableau, which is a
// relation that satisfies every dependency but lacks the row of "a" cells
// that the join of its projections holds.
#pragma once

#include <memory>
#include <vector>

#include "chase/fast_chase.h"
#include "chase/problem.h"
#include "explain/proof.h"

struct Certificate {
    bool lossless = false;
    // The problem row that ends full, or -1 when the relation has no
    // attributes (lossless with nothing to prove).
    Index fullRow = -1;
    Proof proof;  // its steps in the order to take them
    // Lossy: the rows of the chased tableau that make the counterexample,
    // in increasing order; together they cover every component (each
    // component has a row holding "a" on all of its attributes).
    std::vector<Index> counterexampleRows;
    // The engine run the certificate comes from: its problem names the rows
    // and dependencies, and for a lossy verdict its final state is the
    // chased tableau (FastChaseRun::symbolOf).
    std::shared_ptr<const FastChaseRun> run;

    const Problem& problem() const { return run->problem(); }
};

// The verdict of the fast fixpoint on the shared state, with its certificate.
// A lossless verdict that needs steps takes a second run with the step log
// on, so that a lossy one, which needs none, costs no log.
Certificate certify();
