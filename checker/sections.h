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
// The chase as run by hand, from its "chase:" line to the end of its final
// tableau; for a lossy verdict the final tableau is the counterexample, and
// the "counterexample:" line after it is taken too.
Error checkChase(const Input& input, ReportLines& lines, bool lossless);
// The final tableau as the counterexample, from its header on: a row per
// component, in order, then the "counterexample:" line, up to the
// preservation section.
Error checkFinalCounterexample(const Input& input, ReportLines& lines);
// The preservation section, up to the end of the report.
Error checkPreservation(const Input& input, ReportLines& lines);

}  // namespace checker
