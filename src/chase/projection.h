// The cells of a dependency's left-side columns, copied out of the tableau,
// and the comparison of two such rows.
#pragma once

#include <cstdint>
#include <vector>

#include "chase/tableau.h"
#include "text/toolkit.h"

// projection[p] belongs to tableau row p + 1.
using Projection = std::vector<std::vector<Symbol>>;

// For each of the first nameCount names, in order, that equals a header cell,
// the next cell of every projection row receives that column's symbol; the
// cells left over stay empty. rowCount counts the header row; every tableau
// row has columnCount cells; names holds at least nameCount names.
Projection delCol(const Tableau& tableau, const NameArray& names, std::int32_t nameCount,
                  std::int32_t rowCount, std::int32_t columnCount);

// True when the first n cells of both rows are equal (always for n <= 0).
bool isEqual(const std::vector<Symbol>& first, const std::vector<Symbol>& second,
             std::int32_t n);
