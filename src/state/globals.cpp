#include "state/globals.h"

#include <iostream>

std::int32_t dekNum = 0;
std::int32_t ffNum = 0;
// Before the records, so that it is destroyed after them.
NamePool recordNames;
std::vector<Dekk> dekk;
std::vector<FF> ff;
std::vector<std::string> columnNames;
std::vector<std::int32_t> componentColumns;
NumberedRecords numbered;

namespace {
std::ostream* traceStream = &std::cout;
}

bool isDebugEnabled() { return debug; }

std::ostream& traceOut() { return *traceStream; }

void redirectTrace(std::ostream* out) { traceStream = out ? out : &std::cout; }

void traceLineEnd() { *traceStream << '\n' << std::flush; }

void NumberedRecords::clear() {
    used = false;
    std::vector<std::uint32_t>().swap(componentSizes);
    dependencyNames.clear();
    std::vector<std::int32_t>().swap(leftNames);
    std::vector<std::int32_t>().swap(rightNames);
    std::vector<std::uint32_t>().swap(leftSizes);
    std::vector<std::uint32_t>().swap(rightSizes);
}

void resetRunState() {
    dekNum = 0;
    ffNum = 0;
    // Released, not only emptied: a process that runs one input after
    // another should hold no more than a fresh one between them.
    releaseRecords();
}

void releaseRecords() {
    std::vector<Dekk>().swap(dekk);
    std::vector<FF>().swap(ff);
    std::vector<std::string>().swap(columnNames);
    std::vector<std::int32_t>().swap(componentColumns);
    numbered.clear();
    recordNames.clear();
}
