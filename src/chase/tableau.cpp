/*
 * Builds the starting tableau of the lossless-join test from the component records, writes it to
 * the trace and looks for a row of only "a". Cells stay numbers until they are written out. With
 * debugging on, the whole tableau is traced after each cell marked.
 */
#include "chase/tableau.h"

#include <ostream>

#include "state/globals.h"

// The accented letter is the single byte E9, as in Latin-1 and Latin-2, not UTF-8's two.
const char* const kLossless = "vesztes\xE9gmentes";
const char* const kNotLossless = "nem vesztes\xE9gmentes";

std::string symbolText(Symbol symbol) {
    if (symbol == kDistinguished) return "a";
    // Must precede the cast, which would turn -1 into an enormous length.
    if (symbol < 0) return std::string();
    return std::string(static_cast<std::size_t>(symbol), 'b');
}

void traceTableau(const Tableau& tableau) {
    std::ostream& out = traceOut();
    for (const std::string& name : tableau.header) out << name << ", ";
    traceLineEnd();
    for (const std::vector<Symbol>& row : tableau.rows) {
        for (Symbol cell : row) out << symbolText(cell) << ", ";
        traceLineEnd();
    }
}

// rowCount includes the header: 4 means the header, then rows[0] to rows[2]. With no columns to
// check, any positive rowCount gives true. Both counts index the tableau directly and must fit it.
bool isVesztesegmentes(const Tableau& tableau, std::int32_t rowCount,
                       std::int32_t columnCount) {
    const std::size_t columns = static_cast<std::size_t>(columnCount > 0 ? columnCount : 0);
    if (rowCount <= 0) return false;
    bool headerQualifies = true;
    for (std::size_t c = 0; c < columns; ++c)
        if (tableau.header[c] != "a") headerQualifies = false;
    if (headerQualifies) return true;
    for (std::int32_t r = 1; r < rowCount; ++r) {
        const std::vector<Symbol>& row = tableau.rows[static_cast<std::size_t>(r - 1)];
        bool qualifies = true;
        for (std::size_t c = 0; c < columns && qualifies; ++c)
            qualifies = row[c] == kDistinguished;
        if (qualifies) return true;
    }
    return false;
}

// Refers to the shared vectors but copies the counts, so a count changed later does not show.
ChaseRecords sharedRecords() { return ChaseRecords{columnNames, dekk, dekNum, ff, ffNum}; }

Tableau buildMarkedTableau() { return buildMarkedTableau(sharedRecords()); }

Tableau buildMarkedTableau(const ChaseRecords& records) {
    Tableau tableau;
    tableau.header = records.columnNames;
    const std::size_t columns = records.columnNames.size();
    const std::size_t components = static_cast<std::size_t>(records.dekNum > 0 ? records.dekNum : 0);
    tableau.rows.reserve(components);
    for (std::size_t i = 0; i < components; ++i)
        tableau.rows.emplace_back(columns, static_cast<Symbol>(i + 1));

    // Over columns A, B, C, the component at i = 1 holding A and C goes from 2 2 2 to 0 2 0.
    for (std::size_t i = 0; i < components; ++i) {
        for (const std::string_view name : records.dekk[i].columns) {
            for (std::size_t c = 0; c < columns; ++c) {
                // The scan goes on after a match, so columns sharing a name are all marked; a name
                // no column has is ignored.
                if (tableau.header[c] != name) continue;
                tableau.rows[i][c] = kDistinguished;
                if (isDebugEnabled()) {
                    traceOut() << tableau.header[c] << "=" << name;
                    traceLineEnd();
                    traceTableau(tableau);
                }
            }
        }
    }
    return tableau;
}
