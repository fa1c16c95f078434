#include "chase/fast_chase.h"

#include <cstdint>

#include "chase/congruence_closure.h"
#include "chase/distinguished_closure.h"
#include "chase/problem.h"
#include "chase/word_sets.h"

bool fastChaseIsLossless(FastChaseOptions options) {
    const Problem problem = buildProblem();
    if (problem.columns == 0) return true;  // the header row has no cells
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        if (problem.rows.length(r) == static_cast<std::size_t>(problem.columns)) return true;
    if (problem.rows.size() < 2 || problem.dependencies() == 0) return false;

    const Lists byLeft = dependenciesByLeftColumn(problem);
    using Fixpoint = FastChaseOptions::Fixpoint;
    const bool fitsAWord = problem.rows.size() <= kWordSetMaxRows;
    // With few rows the full fixpoint is cheap; the quick closure pays off
    // where rows are many and a long chain of steps leads to a full row.
    const bool smallTableau =
        fitsAWord && (options.fixpoint == Fixpoint::kChosen || options.fixpoint == Fixpoint::kWordSets);
    if (options.closureFirst && !smallTableau) {
        const std::uint64_t size = problem.rows.size() + static_cast<std::uint64_t>(problem.columns) +
                                   problem.rows.items.size() + problem.left.items.size() +
                                   problem.right.items.size();
        if (closeOverDistinguishedCells(problem, byLeft, 16 * size + (1u << 20)) ==
            Outcome::kFullRowFound)
            return true;
    }
    switch (options.fixpoint) {
        case Fixpoint::kChosen:
        case Fixpoint::kWordSets:
            if (smallTableau) return wordSetsFindFullRow(problem, byLeft);
            return congruenceFindsFullRow(problem, byLeft, false);
        case Fixpoint::kCongruence:
            return congruenceFindsFullRow(problem, byLeft, false);
        case Fixpoint::kCongruenceHashed:
            return congruenceFindsFullRow(problem, byLeft, true);
    }
    return false;
}
