// The tableau of the lossless-join test and the verdict taken from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/globals.h"

// A cell of a component row. The distinguished symbol "a" is 0; the row
// symbol made of n letters b is n. Kept as a number so that a tableau of many
// rows does not hold rows of ever longer strings; the text is made only for
// the trace.
using Symbol = std::int32_t;
constexpr Symbol kDistinguished = 0;
constexpr Symbol kEmptyCell = -1;  // a projection cell that no name filled

struct Tableau {
    std::vector<std::string> header;        // row 0: the column names
    std::vector<std::vector<Symbol>> rows;  // rows[p] is tableau row p + 1
};

extern const char* const kLossless;     // "veszteségmentes"
extern const char* const kNotLossless;  // "nem veszteségmentes"

// "a", the letters b of a row symbol, or nothing for an empty cell.
std::string symbolText(Symbol symbol);

// Writes the whole tableau, each cell followed by ", ", one line per row.
void traceTableau(const Tableau& tableau);

// True when some row, the header row first, holds "a" in each of its first
// columnCount cells.
bool isVesztesegmentes(const Tableau& tableau, std::int32_t rowCount,
                       std::int32_t columnCount);

// What the chase as written reads: the relation's attributes and the
// records of both blocks, dekNum and ffNum of them. The run's own are the
// shared ones (sharedRecords); the differential tests hand it those of each
// input they make.
struct ChaseRecords {
    const std::vector<std::string>& columnNames;
    const std::vector<Dekk>& dekk;
    std::int32_t dekNum;
    const std::vector<FF>& ff;
    std::int32_t ffNum;
};
ChaseRecords sharedRecords();

// The header row from columnNames, row i holding i letters b, then "a" in
// the columns of each component's attributes.
Tableau buildMarkedTableau(const ChaseRecords& records);
Tableau buildMarkedTableau();
