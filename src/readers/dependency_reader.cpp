/*
 * Parses the dependency text into the global ff: each ';'-terminated segment is traced when
 * debugging is on, then split at its deciding arrow into two name lists with their counts.
 */
#include "readers/dependency_reader.h"

#include <ostream>
#include <string_view>

#include "readers/block_syntax.h"
#include "state/globals.h"

namespace {

void traceSide(const char* label, std::string_view side) {
    traceOut() << label << side << kNameSeparator;
    traceLineEnd();
}

// The record of one segment.
FF dependencyOf(std::string_view g) {
    if (isDebugEnabled()) {
        traceOut() << "sor=" << g;
        traceLineEnd();
        // Every arrow is traced, but only the last one decides.
        for (std::size_t j = 0; j < g.size(); ++j) {
            if (!arrowAt(g, j)) continue;
            traceSide("leftPart=", g.substr(0, j));
            traceSide("rightPart=", g.substr(j + 2));
        }
    }
    FF record;
    // For "A->B->C" the left list comes from "A->B" and the right from "C"; "A->" has no splitting
    // arrow, so both counts stay 0.
    const DependencySides sides = sidesOf(g);
    if (sides.arrow) {
        record.left = NameArray::split(sides.left, kNameSeparator, recordNames);
        record.right = NameArray::split(sides.right, kNameSeparator, recordNames);
    }
    record.leftNum = static_cast<std::int32_t>(record.left.size());
    record.rightNum = static_cast<std::int32_t>(record.right.size());
    return record;
}

}  // namespace

// ff must have its size beforehand: segments past it are dropped, and entries without a segment
// keep their old value.
void fillFF(std::string_view text) {
    forEachSegment(text, ff.size(), [](std::size_t k, std::string_view segment) { ff[k] = dependencyOf(segment); });
}
