// The report of lossless-explain: the input as the readers saw it, the
// verdict, and its certificate, in lines a person can follow and a checker
// can parse. Every line starts with a fixed part; what follows it on the line
// is free text that says in words what the line means.
#pragma once

#include <iosfwd>

#include "explain/explanation.h"
#include "readers/design.h"

// The report of the design's explanation, the design's names for the rows,
// columns and dependencies.
void writeReport(std::ostream& out, const Design& design, const Explanation& explanation);
