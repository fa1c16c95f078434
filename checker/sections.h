// The four parts of a report after its records, each checked against the
// input, each taking its own lines from the report.
#pragma once

#include "input.h"
#include "report.h"

namespace checker {

// The notes on the input, right after the records: each on a line of the
// input, in line order, its quote standing in that line.
Error checkNotes(const Input& input, ReportLines& lines);
// From the "proof:" line on, up to the preservation section.
Error checkProof(const Input& input, ReportLines& lines);
// From the "counterexample:" line on, up to the preservation section.
Error checkCounterexample(const Input& input, ReportLines& lines);
// The preservation section, up to the end of the report.
Error checkPreservation(const Input& input, ReportLines& lines);

}  // namespace checker
