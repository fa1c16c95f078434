// The full fixpoint for any number of rows, chosen beyond the word sets:
// congruence closure. Every cell that is not a row's own unused symbol is an
// entry; the entries of one column that hold the same symbol form a class
// (union-find), and the column's "a" cells are one class. A row's signature
// for a dependency is the classes of its left-side cells; rows with equal
// signatures agree, and their right-side cells are joined. When a class is
// joined into a bigger one, only the rows of the smaller class change
// signature, so each cell is revisited O(log rows) times.
#pragma once

#include "chase/problem.h"

// True when the chased tableau has a row of "a" cells. hashedCells keeps the
// cells in a hash table even where a direct index would fit.
bool congruenceFindsFullRow(const Problem& problem, const Lists& byLeft, bool hashedCells);
