// The chase as written: passes over the dependencies in input order until a
// pass changes nothing. Its order of passes, turns and pairs is what the
// trace shows, and it is the answer key for the faster fixpoint.
#pragma once

#include <cstdint>

#include "chase/tableau.h"

// Applies the records' dependencies (ff, unless the tests hand it others) to
// the marked tableau of rowCount rows (header included) and columnCount
// columns, in place.
void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount);
void runChaseLoop(Tableau& tableau, std::int32_t rowCount, std::int32_t columnCount, const ChaseRecords& records);
