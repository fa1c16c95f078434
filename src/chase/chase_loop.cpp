/*
 * Brings a marked tableau to its fixpoint in place, comparing every pair of rows for each
 * dependency, pass after pass. Pairs that agree on a turn's left-side projection get equal
 * right-side cells through a rewrite of the whole column. Each rewrite removes one symbol from its
 * column and brings in no new one, so the passes come to an end.
 */
#include "chase/chase_loop.h"

#include <ostream>

#include "chase/projection.h"
#include "state/globals.h"

namespace {

// Equates cells (p, k) and (q, k): "a" wins over a row symbol, and of two row
// symbols the earlier row's wins. The losing symbol goes from the whole column.
bool equate(Tableau& tableau, std::size_t p, std::size_t q, std::size_t k, ChaseLoopWatch* watch) {
    const Symbol first = tableau.rows[p][k];
    const Symbol second = tableau.rows[q][k];
    if (first == second) return false;
    Symbol winner = first;
    Symbol loser = second;
    std::size_t winnerRow = p;
    if (second == kDistinguished) {
        winner = second;
        loser = first;
        winnerRow = q;
    }
    // Earlier joins may have spread the losing symbol beyond p and q, and rows that share a symbol
    // must stay equal.
    for (std::size_t r = 0; r < tableau.rows.size(); ++r) {
        Symbol& cell = tableau.rows[r][k];
        if (cell != loser) continue;
        if (watch) watch->rewrite(r, k, loser, winner, winnerRow);
        cell = winner;
    }
    return true;
}

}  // namespace

void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount) {
    runChaseLoop(tableau, rowCount, columnCount, sharedRecords());
}

void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount, const ChaseRecords& records) {
    runChaseLoop(tableau, rowCount, columnCount, records, nullptr);
}

void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount, const ChaseRecords& records,
                  ChaseLoopWatch* watch) {
    // The header is counted in rowCount: 4 gives rows 0 to 2, and 1 or less gives no pairs.
    const std::size_t positions = static_cast<std::size_t>(rowCount > 1 ? rowCount - 1 : 0);
    const std::size_t columns = static_cast<std::size_t>(columnCount > 0 ? columnCount : 0);
    const std::size_t dependencies = static_cast<std::size_t>(records.ffNum > 0 ? records.ffNum : 0);
    if (watch) watch->start(tableau);
    bool changed = true;
    for (std::size_t pass = 1; changed; ++pass) {
        changed = false;
        if (watch) watch->pass(pass);
        for (std::size_t d = 0; d < dependencies; ++d) {
            // Asked only between turns, so a stop never leaves a turn half done.
            if (watch && !watch->goOn()) return;
            if (watch) watch->turn(d);
            const FF& dependency = records.ff[d];
            // Taken once per turn: a pair that comes to agree through this turn's rewrites is met
            // in the next pass, which those changes bring about.
            const Projection projection =
                delCol(tableau, dependency.left, dependency.leftNum, rowCount, columnCount);
            for (std::size_t p = 0; p < positions; ++p) {
                for (std::size_t q = p + 1; q < positions; ++q) {
                    if (!isEqual(projection[p], projection[q], dependency.leftNum)) continue;
                    if (isDebugEnabled()) {
                        traceOut() << "EGYENLOEK";
                        traceLineEnd();
                    }
                    if (watch) watch->agree(p, q);
                    for (const std::string_view name : dependency.right) {
                        // The scan goes on after a match, so a name heading several columns is
                        // equated in each.
                        for (std::size_t k = 0; k < columns; ++k) {
                            if (tableau.header[k] == name && equate(tableau, p, q, k, watch))
                                changed = true;
                        }
                    }
                }
            }
        }
    }
}
