// The three parts of a report after its records, each checked against the
// input, each taking its own lines from the report.
#pragma once

#include "input.h"
#include "report.h"

namespace checker {

// From the "proof:" line on, up to the preservation section.
Error checkProof(const Input& input, ReportLines& lines);
// From the "counterexample:" line on, up to the preservation section.
Error checkCounterexample(const Input& input, ReportLines& lines);
// The preservation section, up to the end of the report.
Error checkPreservation(const Input& input, ReportLines& lines);

}  // namespace checker
