// The quick closure over "a" cells alone, tried first on every tableau that
// the marking leaves open. Two rows that both hold "a" on a dependency's left
// side agree, so when one of them holds "a" in a right-side column the other
// gets it too. Once some row (the witness) holds "a" on X and on y, the
// dependency X -> y is "active": every row holding "a" on X gets "a" in y,
// which is an ordinary attribute closure per row. A left side that names no
// column is met by every row, so its right columns are active from the start.
// These are chase steps, so a row that this finds full of "a" is there in the
// chased tableau too. It misses what shared row symbols can do, so when it
// finds no such row a full fixpoint decides. Its work is capped, so that it
// never costs more than a small multiple of reading the input: it decides a
// deep chain of components or a left side that names no column in linear
// time, where the full fixpoint would fill a quadratic number of cells.
#pragma once

#include <cstdint>
#include <vector>

#include "chase/engine.h"
#include "chase/linked_columns.h"
#include "chase/step_log.h"
#include "problem/problem.h"

enum class Outcome { kFullRowFound, kUndecided, kOverBudget };

struct ClosureResult {
    Outcome outcome = Outcome::kUndecided;
    Index fullRow = -1;
    bool linkedUsed = false;  // a row took columns linked to one it held
};

// steps, when not null, receives on a full row the chase steps that build it,
// each after the steps that give its witness the "a" cells it needs: a row's
// steps are kept when it is found full or becomes a witness, so that replayed
// in order on the marked tableau they reach the full row. On any other
// outcome steps is left as it was. firstRows are closed before the first
// pass, in order: the rows most likely to end full (a row that a run before
// found full, superkeys), which may then be found full without closing any
// other row.
// linked, when not null (and steps is), gives a row every column linked to
// one it holds (linked_columns.h): cells the chase gives, but by no step of
// "a" cells alone.
ClosureResult closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                          StepLog* steps, const std::vector<Index>& firstRows = {},
                                          const LinkedColumns* linked = nullptr);

// Above this many distinct rows the quick closure runs first: on fewer, every
// row set fits a word and the full fixpoint is as cheap.
constexpr std::size_t kClosureAboveRows = 64;

// The quick closure's work limit for a problem: a small multiple of its size.
std::uint64_t defaultClosureBudget(const Problem& problem);

// The engine: lossless when a row ends full, undecided otherwise. Where the
// closure finds none, and no proof is being logged, it runs once more with
// linked columns (linked_columns.h), which it finds only then: most rows
// it fills, it fills without them. That run closes the likeliest rows first,
// which they fill at once where they fill any; after a closure cut off by its
// budget it has a quarter of that budget, so as not to cost the whole budget
// again. The log, if any, follows the first run alone.
Decision closeQuickly(ChaseInput& input, std::uint64_t budget, StepLog* steps);
