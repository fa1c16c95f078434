#include "state/globals.h"

#include <iostream>

std::int32_t dekNum = 0;
std::int32_t ffNum = 0;
std::vector<Dekk> dekk;
std::vector<FF> ff;
std::vector<std::string> columnNames;

namespace {
std::ostream* traceStream = &std::cout;
}

bool isDebugEnabled() { return debug; }

std::ostream& traceOut() { return *traceStream; }

void redirectTrace(std::ostream* out) { traceStream = out ? out : &std::cout; }

void traceLineEnd() { *traceStream << '\n' << std::flush; }

void resetRunState() {
    dekNum = 0;
    ffNum = 0;
    // Released, not only emptied: a process that runs one input after
    // another should hold no more than a fresh one between them.
    std::vector<Dekk>().swap(dekk);
    std::vector<FF>().swap(ff);
    std::vector<std::string>().swap(columnNames);
}
