// State shared by the driver, the readers and the chase as written. It is
// filled once per run, in a fixed order: dekk and columnNames when the
// decomposition block ends, ff at the end of input. Only the trace build's
// run and the chase as written read it; every other part of the tool takes
// what it reads as an argument.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "text/name_array.h"

// One component of the decomposition.
struct Dekk {
    std::int32_t num = 0;  // number of names in columns
    NameArray columns;
};

// One functional dependency, left -> right.
struct FF {
    std::int32_t leftNum = 0;
    std::int32_t rightNum = 0;
    NameArray left;
    NameArray right;
};

extern std::int32_t dekNum;  // number of records in dekk
extern std::int32_t ffNum;   // number of records in ff
extern std::vector<Dekk> dekk;
extern std::vector<FF> ff;
extern std::vector<std::string> columnNames;  // the relation's attributes, each once
// The blocks of the readers' name lists in dekk and ff.
extern NamePool recordNames;
// Back to the values before a first run, the room of the records let go:
// runs one after another in one process start where a process's only run
// does.
void clearRecords();
extern bool debug;  // defined by the executable: the trace build starts it true

bool isDebugEnabled();

// Where trace lines go: standard output, unless a test points it elsewhere.
std::ostream& traceOut();
void redirectTrace(std::ostream* out);
// A trace line end: a line feed, then a flush, so a trace cut short by a
// crash still shows every finished line.
void traceLineEnd();
