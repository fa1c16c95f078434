// Which components are superkeys: the closure of their attributes under the
// dependencies (Beeri and Bernstein's counting closure, linear in the
// dependencies it reads) is every attribute. A chase step gives a row "a"
// only where the dependencies imply it from the row's component, so only a
// superkey's row can end full: when no component is one, the decomposition
// is not lossless, and no fixpoint is needed to say so. Then each row with
// "a" on its component's closure and its own symbol elsewhere is a
// counterexample: two such rows agree only on "a" cells, on a left side
// inside both closures, so on its right side too, which the closures hold.
//
// An attribute that no right side names is in a closure only when the set
// holds it, so a superkey holds all of them: a row that lacks one needs no
// closure.
#pragma once

#include <cstdint>
#include <vector>

#include "chase/engine.h"
#include "problem/problem.h"

enum class SuperkeyOutcome {
    kFound,       // superkeyRows holds the superkeys among the rows looked at
    kNone,        // no row is a superkey: not lossless
    kOverBudget,  // the closures took more than their budget; rows found so far are kept
};

struct SuperkeyResult {
    SuperkeyOutcome outcome = SuperkeyOutcome::kNone;
    std::vector<Index> superkeyRows;  // in increasing order
};

// Looks for superkeys among the rows, in order, until their closures have cost
// budget; stops at the first `wanted` superkeys found.
SuperkeyResult findSuperkeyRows(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                std::size_t wanted);

// How many superkey rows the test looks for, to be closed first.
constexpr std::size_t kSuperkeysWanted = 16;

// The test's work limit for a problem: a small multiple of its size.
std::uint64_t defaultSuperkeyBudget(const Problem& problem);

// The engine: lossy, with each row's closure as its tableau, when no row is
// a superkey; otherwise undecided, with the superkey rows found as the rows
// to close first.
Decision findSuperkeys(ChaseInput& input, std::uint64_t budget, StepLog* steps);
