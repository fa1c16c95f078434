// The full fixpoint for at most 64 distinct rows (few components, any number
// of dependencies), chosen whenever the rows fit the bits of a machine word:
// each cell keeps the set of rows that share its symbol as one word, so a
// dependency's agreeing groups come out of a few word operations per group.
#pragma once

#include <cstddef>

#include "chase/problem.h"

constexpr std::size_t kWordSetMaxRows = 64;

// True when the chased tableau has a row of "a" cells. At most
// kWordSetMaxRows rows.
bool wordSetsFindFullRow(const Problem& problem, const Lists& byLeft);
