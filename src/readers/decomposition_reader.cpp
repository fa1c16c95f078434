#include "readers/decomposition_reader.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "readers/block_syntax.h"
#include "state/globals.h"
#include "text/name_index.h"

namespace {

// The record of one segment. Its names are its commas plus one: the
// reader's record is the segment with a comma after it.
Dekk componentOf(std::string_view segment) {
    if (isDebugEnabled()) {
        traceOut() << "sor=" << segment << kNameSeparator;
        traceLineEnd();
    }
    Dekk record;
    record.columns = NameArray::split(segment, kNameSeparator, recordNames);
    record.num = static_cast<std::int32_t>(record.columns.size());
    return record;
}

}  // namespace

void fillDekk(std::string_view text) {
    forEachSegment(text, dekk.size(), [](std::size_t k, std::string_view segment) { dekk[k] = componentOf(segment); });
}

void determineColumnNames() {
    const std::size_t records = std::min(static_cast<std::size_t>(dekNum > 0 ? dekNum : 0), dekk.size());
    // An index beside the list: a relation of many thousand attributes would
    // make the comparison with every entry quadratic.
    NameIndex seen(columnNames);
    for (std::size_t i = 0; i < records; ++i)
        for (const std::string_view name : dekk[i].columns) {
            if (seen.find(name) >= 0) continue;
            columnNames.emplace_back(name);
            seen.add(columnNames.size() - 1);
        }
}
