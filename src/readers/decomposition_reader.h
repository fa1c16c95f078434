// Turns the decomposition text (component lines, each followed by ';') into
// the dekk records and gathers the relation's attributes.
#pragma once

#include <string_view>

#include "text/name_index.h"

// Fills dekk[0], dekk[1], ... one record per ';'-terminated segment. Records
// beyond dekk's size are never written; text after the last ';' is no segment.
void fillDekk(std::string_view text);

// Appends to dekk the records of one line of the block, one for each
// ';'-piece, as fillDekk makes them from the line followed by ';'. A run
// without the trace reads its lines this way and keeps no text of the block.
void appendComponents(std::string_view line);

// Appends to columnNames every name of dekk[0 .. dekNum-1] not already there,
// in order of first appearance.
void determineColumnNames();

// The same without records (see NumberedRecords), one line of the block at
// a time: each ';'-piece of a line is a component, whose names go to
// columnNames as determineColumnNames would put them there, their columns to
// componentColumns and their count to numbered.componentSizes.
class ComponentNumbering {
public:
    ComponentNumbering();
    void addLine(std::string_view line);

private:
    NameIndex seen_;
};
