// Turns the decomposition text (component lines, each followed by ';') into
// the dekk records and gathers the relation's attributes into columnNames.
#pragma once

#include <string_view>

// Fills dekk[0], dekk[1], ... one record per ';'-terminated segment. Records
// beyond dekk's size are never written; text after the last ';' is no segment.
void fillDekk(std::string_view text);

// Appends to columnNames every name of dekk[0 .. dekNum-1] not already there,
// in order of first appearance.
void determineColumnNames();
