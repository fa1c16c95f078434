// The chase as written: passes over the dependencies in input order until a
// pass changes nothing. Its order of passes, turns and pairs is what the
// trace shows, and it is the answer key for the faster fixpoint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chase/tableau.h"

// Applies the records' dependencies (ff, unless the tests hand it others) to
// the marked tableau of rowCount rows (header included) and columnCount
// columns, in place.
void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount);
void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount, const ChaseRecords& records);

// Told what the chase loop does as it does it, so that a record of the run is
// the loop's own and not a second chase that could part from it. Rows and
// columns are those of Tableau::rows; dependencies are the records' indices.
class ChaseLoopWatch {
public:
    virtual ~ChaseLoopWatch() = default;
    // The tableau the loop works on, before the first pass; it stays where
    // it is, and changes only as rewrite says.
    virtual void start(const Tableau& tableau) = 0;
    // A pass over the dependencies starts (the first is 1).
    virtual void pass(std::size_t number) = 0;
    // A dependency's turn starts: its left-side cells are read now, once for
    // every pair of the turn.
    virtual void turn(std::size_t dependency) = 0;
    // Rows earlier < later agreed on the left side when the turn started.
    virtual void agree(std::size_t earlier, std::size_t later) = 0;
    // Cell (row, column) goes from one symbol to another, winner's row being
    // the row whose symbol won (earlier or later of the pair).
    virtual void rewrite(std::size_t row, std::size_t column, Symbol from, Symbol to, std::size_t winnerRow) = 0;
    // False: the loop stops where it is, its tableau part-chased.
    virtual bool goOn() const = 0;
};
void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount, const ChaseRecords& records,
                  ChaseLoopWatch* watch);
