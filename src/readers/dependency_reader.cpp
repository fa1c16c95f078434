/*
 * Cuts dependency text at each ';' and each piece at its deciding arrow, then either stores both
 * sides as name lists in ff or only numbers their names in numbered. fillFF takes the whole block
 * and fills an ff sized beforehand, while the other two entry points take one line and grow their
 * targets. Both forms use lastArrowOf, so they split a piece at the same place.
 */
#include "readers/dependency_reader.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "state/globals.h"
#include "text/toolkit.h"

namespace {

bool arrowAt(std::string_view g, std::size_t j) {
    return j + 2 < g.size() && g[j] == '-' && g[j + 1] == '>';
}

void traceSide(const char* label, std::string_view side) {
    traceOut() << label << side << ',';
    traceLineEnd();
}

// The last arrow with at least one character after it, or npos.
std::size_t lastArrowOf(std::string_view g) {
    // Without this, size() - 3 would wrap around and a bare "->" would count as an arrow.
    if (g.size() < 3) return std::string_view::npos;
    // Starting at size - 3 skips an arrow that ends the segment: "a->b->" splits at 1, into "a"
    // and "b->".
    return g.rfind("->", g.size() - 3);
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
    const std::size_t lastArrow = lastArrowOf(g);
    if (lastArrow != std::string_view::npos) {
        // An empty side before the arrow still gives one empty name, so "->A" has leftNum 1, not
        // 0.
        record.left = NameArray::split(g.substr(0, lastArrow), ',', recordNames);
        record.right = NameArray::split(g.substr(lastArrow + 2), ',', recordNames);
    }
    record.leftNum = static_cast<std::int32_t>(record.left.size());
    record.rightNum = static_cast<std::int32_t>(record.right.size());
    return record;
}

}  // namespace

void fillFF(std::string_view text) {
    std::size_t b = 0;
    for (std::size_t k = 0; k < ff.size(); ++k) {
        const std::size_t end = text.find(';', b);
        if (end == std::string_view::npos) break;
        ff[k] = dependencyOf(text.substr(b, end - b));
        b = end + 1;
    }
}

void appendDependencies(std::string_view line) {
    for (std::size_t b = 0;;) {
        // The line's end closes a piece too, so "A->B;" gives two records, the second without
        // names, and an empty line gives one.
        const std::size_t end = std::min(line.find(';', b), line.size());
        reserveOneMore(ff);
        ff.push_back(dependencyOf(line.substr(b, end - b)));
        if (end == line.size()) return;
        b = end + 1;
    }
}

namespace {

void numberSide(std::string_view side, std::vector<std::int32_t>& names, std::vector<std::uint32_t>& sizes) {
    std::uint32_t count = 0;
    for (std::size_t b = 0;; ++b) {
        const std::size_t end = std::min(side.find(',', b), side.size());
        reserveOneMore(names);
        names.push_back(numbered.dependencyNames.number(side.substr(b, end - b)));
        ++count;
        if (end == side.size()) break;
        // Stops on the comma; the loop's ++b steps past it.
        b = end;
    }
    reserveOneMore(sizes);
    sizes.push_back(count);
}

}  // namespace

void numberDependencies(std::string_view line) {
    numbered.used = true;
    for (std::size_t b = 0;;) {
        const std::size_t end = std::min(line.find(';', b), line.size());
        const std::string_view g = line.substr(b, end - b);
        const std::size_t lastArrow = lastArrowOf(g);
        if (lastArrow != std::string_view::npos) {
            numberSide(g.substr(0, lastArrow), numbered.leftNames, numbered.leftSizes);
            numberSide(g.substr(lastArrow + 2), numbered.rightNames, numbered.rightSizes);
        } else {
            // Zero sizes keep entry k of leftSizes and rightSizes on the same dependency, since
            // the flat name lists hold no boundaries.
            reserveOneMore(numbered.leftSizes);
            numbered.leftSizes.push_back(0);
            reserveOneMore(numbered.rightSizes);
            numbered.rightSizes.push_back(0);
        }
        if (end == line.size()) return;
        b = end + 1;
    }
}
