// The choice of the way to the verdict, above both ways: the chase as
// written when the trace is on, so that the trace shows every pass, and the
// fast fixpoint otherwise.
#pragma once

#include <string>

// The verdict text, "vesztes\xE9gmentes" or "nem vesztes\xE9gmentes".
std::string doChase();

// doChase for a run that needs nothing but the verdict afterwards (the tool
// itself): without the trace, the records and names are freed once the
// numeric problem is built, and the shared state is then empty.
std::string doChaseVerdictOnly();

// The two ways to the verdict, for the benchmark and the differential tests.
std::string doChasePlain();
std::string doChaseFast();
