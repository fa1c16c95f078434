// State shared by the driver, the readers and the chase. It is filled once per
// run, in a fixed order: dekk and columnNames when the decomposition block
// ends, ff at the end of input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "text/name_index.h"
#include "text/toolkit.h"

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
// The column (position in columnNames) of every name of dekk[0 ..
// dekNum-1], in order, as determineColumnNames finds them: the numeric
// problem takes them instead of looking every name up again, and leaves
// this empty.
extern std::vector<std::int32_t> componentColumns;
// A run that needs only the verdict (the tool itself, without the trace)
// keeps no records: its readers number every name as it is read, dekk and
// ff stay empty (dekNum and ffNum count the records as ever), and the
// numeric problem is made from these numbers. The components' columns are
// in componentColumns.
struct NumberedRecords {
    bool used = false;
    std::vector<std::uint32_t> componentSizes;  // names of each component
    NameNumbering dependencyNames;              // the dependencies' names, each once
    // Each dependency's names, as numbers of dependencyNames, one side after
    // the other, and how many each side has.
    std::vector<std::int32_t> leftNames;
    std::vector<std::int32_t> rightNames;
    std::vector<std::uint32_t> leftSizes;
    std::vector<std::uint32_t> rightSizes;

    void clear();
};
extern NumberedRecords numbered;
extern bool debug;  // defined by the executable: the trace build starts it true

// Room for one more record in dekk or ff, whose count is known only once
// their block has ended. Growing four times at a time moves a record about
// a third of a time on average instead of once, and the memory of the moves
// is a third of what doubling writes; what is reserved and not yet used is
// never written, so it takes no memory of the machine's.
template <class Record>
void reserveOneMore(std::vector<Record>& records) {
    if (records.size() == records.capacity()) records.reserve(std::max<std::size_t>(256, 4 * records.capacity()));
}

bool isDebugEnabled();

// Where trace lines go: standard output, unless a test or the fuzzer points it
// elsewhere.
std::ostream& traceOut();
void redirectTrace(std::ostream* out);
// A trace line end: a line feed, then a flush, so a trace cut short by a
// crash still shows every finished line.
void traceLineEnd();

// Puts the state back to what it is before a run; for in-process runs that
// follow one another (tests, fuzzing). Leaves debug alone.
void resetRunState();

// Frees dekk, ff and columnNames (their memory too), for a run that needs
// only the numbers made from them from here on; dekNum and ffNum stay.
void releaseRecords();
