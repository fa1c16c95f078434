// The page of lossless-explain --html: the report's facts drawn as a
// textbook draws the chase, one self-contained HTML5 document (inline CSS,
// no script, nothing fetched), readable with scripts off and on paper. It is
// made from the same certificate as the report, and says each step in the
// report's own words.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "explain/explanation.h"
#include "problem/problem.h"
#include "readers/design.h"

// How much of a large tableau the page draws; the report holds all of it.
// Tests set them small to reach the partial views on small inputs.
struct PageLimits {
    Index rows = 40;        // rows of one tableau
    Index columns = 32;     // columns of one tableau
    std::size_t names = 64;         // names of one list (attributes, a side)
    std::size_t records = 500;      // components, dependencies, preservation lines
    std::size_t stepTables = 300;   // steps drawn as tableaux; the rest in words
    std::size_t stepSentences = 500;  // steps on the page at all
};

// The page of the design's explanation. utf8: the whole input was valid
// UTF-8, so names are read as UTF-8 rather than Windows-1250.
void writePage(std::ostream& out, const Design& design, const Explanation& explanation, bool utf8,
               const PageLimits& limits = {});
