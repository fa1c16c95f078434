// The closure over pairs of rows, tried where the quick closure over "a"
// cells finds no full row and the agreement bound leaves rows possible.
// Two rows r and t that both hold "a" on a set I of columns agree, by
// chase steps on those two rows alone, on every column of I's closure
// under the dependencies: so r gets "a" in each column of t's component
// that the closure holds. Taken again and again from r's growing set of
// "a" columns S against every row t, each in the marked tableau
// (S := S + (T * closure(S * T))), that is still made of chase steps, so a
// row it fills is full in the chased tableau too. It sees the symbols two
// rows come to share, which the closure over "a" cells alone does not:
// random designs whose "a" cells spread through shared symbols, lossless
// at thousands of rows only through them, are decided here by closing a
// few rows, where the full fixpoint fills millions of cells.
//
// What it misses are symbols that three rows or more come to share, so
// when it fills no row the full fixpoint decides. S's final set is a
// fixpoint of a monotone rule, so any row whose component it holds ends
// with no more than S: such a row is never closed after it.
//
// Work: for each closed row, each column S gains costs the rows holding
// it; a row t is looked at once a left side lies within S and t's
// component, and again for each column of its component that S gains, each
// look costing t's component and a closure of the columns in common
// (Beeri and Bernstein's counting closure, stopped once it holds the
// columns t adds). All of it is counted against the budget, checked before
// each row is closed and each look, so the whole passes it by at most one
// row's gains or one look.
#pragma once

#include <cstdint>
#include <vector>

#include "chase/engine.h"
#include "chase/quick_closure.h"
#include "chase/step_log.h"
#include "problem/problem.h"

// firstRows are closed first, in order; then every other row that holds
// each column no right side names (only those can end full), in order.
// steps, when not null, receives on a full row the chase steps that fill
// it: for each row t that gave it columns, the dependencies of that
// closure that the columns need, equating the two rows, in the order they
// fired. On any other outcome steps is left as it was.
ClosureResult closeOverRowPairs(const Problem& problem, const Lists& byLeft, std::uint64_t budget, StepLog* steps,
                                const std::vector<Index>& firstRows = {});

// Its work limit for a problem.
std::uint64_t defaultPairClosureBudget(const Problem& problem);

// The engine: lossless when a row ends full, undecided otherwise. It logs
// only into a log that is to be the proof, never into a quiet one: its
// steps equate shared symbols, which a proof's slice follows through a
// forest of cells.
Decision closeOverPairs(ChaseInput& input, std::uint64_t budget, StepLog* steps);
