// What makes a verdict checkable from the input alone: for a lossless
// decomposition, the row that ends with "a" in every column and the chase
// steps that lead there; for a lossy one, the chased tableau, which is a
// relation that satisfies every dependency but lacks the row of "a" cells
// that the join of its projections holds.
#pragma once

#include <functional>
#include <vector>

#include "chase/problem.h"

struct Certificate {
    bool lossless = false;
    // The problem row that ends full, or -1 when the relation has no
    // attributes (lossless with nothing to prove).
    Index fullRow = -1;
    std::vector<ChaseStep> steps;  // the proof, in the order to take it
    // Lossy only: the chased tableau's cell of a problem row in a column:
    // 0 for "a", otherwise 1 + the lowest problem row sharing its symbol.
    std::function<Index(Index row, Index column)> symbolOf;
};

// The verdict of the fast fixpoint with its certificate, for the problem
// built from the shared state.
Certificate certify(const Problem& problem);
