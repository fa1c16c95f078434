// Turns the dependency text (dependency lines, each followed by ';') into the
// ff records.
#pragma once

#include <string_view>

// Fills ff[0], ff[1], ... one record per ';'-terminated segment. The last
// "->" of a segment with at least one character after it splits the segment
// into left and right side; a segment without one gives two empty sides.
void fillFF(std::string_view text);
