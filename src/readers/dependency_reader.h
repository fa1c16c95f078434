// Turns the dependency text (dependency lines, each followed by ';') into the
// ff records.
#pragma once

#include <string_view>

// Fills ff[0], ff[1], ... one record per ';'-terminated segment. The last
// "->" of a segment with at least one character after it splits the segment
// into left and right side; a segment without one gives two empty sides.
void fillFF(std::string_view text);

// Appends to ff the records of one line of the block, one for each
// ';'-piece, as fillFF makes them from the line followed by ';'.
void appendDependencies(std::string_view line);

// The same without records (see NumberedRecords): each name of the line's
// dependencies to numbered, as a number of numbered.dependencyNames.
void numberDependencies(std::string_view line);
