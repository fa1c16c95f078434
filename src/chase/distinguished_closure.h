// The quick closure over "a" cells alone, chosen first when rows are many.
// Two rows that both hold "a" on a dependency's left side agree, so when one
// of them holds "a" in a right-side column the other gets it too. Once some
// row holds "a" on X and on y, the dependency X -> y is "active": every row
// holding "a" on X gets "a" in y, which is an ordinary attribute closure per
// row. These are chase steps, so a row that this finds full of "a" is there
// in the chased tableau too. It misses what shared row symbols can do, so
// when it finds no such row a full fixpoint decides. Its work is capped, so
// that it never costs more than a small multiple of reading the input.
#pragma once

#include <cstdint>

#include "chase/problem.h"

enum class Outcome { kFullRowFound, kUndecided };

Outcome closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft,
                                    std::uint64_t budget);
