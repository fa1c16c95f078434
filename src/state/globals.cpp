/*
 * Holds the records a run shares and the stream pointer that trace output goes through.
 */
#include "state/globals.h"

#include <iostream>

std::int32_t dekNum = 0;
std::int32_t ffNum = 0;
// Before the records, so that it is destroyed after them.
NamePool recordNames;
std::vector<Dekk> dekk;
std::vector<FF> ff;
std::vector<std::string> columnNames;

namespace {
std::ostream* traceStream = &std::cout;
}

void clearRecords() {
    dekNum = 0;
    ffNum = 0;
    std::vector<Dekk>().swap(dekk);
    std::vector<FF>().swap(ff);
    std::vector<std::string>().swap(columnNames);
    // Last, because destroying a pooled name array still reads its block's first word.
    recordNames.clear();
}

bool isDebugEnabled() { return debug; }

std::ostream& traceOut() { return *traceStream; }

// Null restores standard output; the stream stays the caller's and must outlive its use.
void redirectTrace(std::ostream* out) { traceStream = out ? out : &std::cout; }

void traceLineEnd() { *traceStream << '\n' << std::flush; }
