// The chase as written, whole: the tableau built and marked, the chase loop,
// the verdict. The trace build's run takes its verdict from here, and so do
// the tests, as the answer key of the fast engines.
#pragma once

#include <string>

#include "chase/chase_loop.h"
#include "chase/tableau.h"
#include "readers/design.h"

// The verdict text, "vesztes\xE9gmentes" or "nem vesztes\xE9gmentes", of the
// chase on dekk, columnNames and ff, with its trace when the trace is on.
std::string doChase();

// The same chase on a design's records, the shared ones left alone: its
// final tableau too, one row per component. A watch is told the run as the
// loop makes it; the tableau is then where it stopped, if it stopped it.
struct PlainChase {
    bool lossless = false;
    Tableau tableau;
};
PlainChase chaseAsWritten(const Design& design, ChaseLoopWatch* watch = nullptr);
