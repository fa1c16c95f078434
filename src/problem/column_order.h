// The order of the columns along the dependencies: the strongly connected
// parts of the graph from each left column to its dependency and from a
// dependency to its right columns. Engines and analyses take the columns
// part by part, so that what leads to a column comes before it.
#pragma once

#include <vector>

#include "container/lists.h"
#include "problem/problem.h"

// Each column's place in that order, numbered so that every edge between
// two parts goes to a higher number. Columns of one part share their
// number, and no two parts do. byLeft: per column, the dependencies whose
// left side names it (a subset of them gives the graph of those alone).
// Linear in the dependencies' sizes.
std::vector<Index> columnRanks(const Problem& problem, const Lists& byLeft);

// The columns grouped by those numbers: list p of columns holds the columns
// of the p-th part in that order, and partOf each column's part.
struct ColumnParts {
    Lists columns;
    std::vector<Index> partOf;
};
ColumnParts columnParts(const std::vector<Index>& rank);
