/*
 * Packs the tableau cells under the named columns into one short row per component, so that two
 * components can then be compared on those columns cell by cell.
 */
#include "chase/projection.h"

#include <ostream>

#include "state/globals.h"

Projection delCol(const Tableau& tableau, const NameArray& names, std::int32_t nameCount,
                  std::int32_t rowCount, std::int32_t columnCount) {
    const std::size_t n = static_cast<std::size_t>(nameCount > 0 ? nameCount : 0);
    // The header row is counted but has no projection row: a rowCount of 4 gives rows 0 to 2.
    const std::size_t components = static_cast<std::size_t>(rowCount > 1 ? rowCount - 1 : 0);
    const std::size_t columns = static_cast<std::size_t>(columnCount > 0 ? columnCount : 0);
    Projection projection(components, std::vector<Symbol>(n, kEmptyCell));

    // Moves on a match only: for names A, X, B and no X in the header, B lands in cell 1 and cell
    // 2 stays kEmptyCell.
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (names[j] != tableau.header[c]) continue;
            for (std::size_t p = 0; p < components; ++p) projection[p][k] = tableau.rows[p][c];
            ++k;
        }
    }

    if (isDebugEnabled()) {
        std::ostream& out = traceOut();
        traceLineEnd();
        for (const std::vector<Symbol>& row : projection) {
            for (Symbol cell : row) out << symbolText(cell) << ", ";
            traceLineEnd();
        }
    }
    return projection;
}

// Both rows must hold at least n cells, since their sizes are not checked.
bool isEqual(const std::vector<Symbol>& first, const std::vector<Symbol>& second,
             std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (first[at] != second[at]) return false;
    }
    return true;
}
