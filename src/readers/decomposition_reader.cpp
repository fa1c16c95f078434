#include "readers/decomposition_reader.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "state/globals.h"
#include "text/name_index.h"
#include "text/toolkit.h"

namespace {

// The record of one segment. Its names are its commas plus one: the
// reader's record is the segment with a comma after it.
Dekk componentOf(std::string_view segment) {
    if (isDebugEnabled()) {
        traceOut() << "sor=" << segment << ',';
        traceLineEnd();
    }
    Dekk record;
    record.columns = NameArray::split(segment, ',', recordNames);
    record.num = static_cast<std::int32_t>(record.columns.size());
    return record;
}

}  // namespace

void fillDekk(std::string_view text) {
    std::size_t b = 0;
    for (std::size_t k = 0; k < dekk.size(); ++k) {
        const std::size_t end = text.find(';', b);
        if (end == std::string_view::npos) break;
        dekk[k] = componentOf(text.substr(b, end - b));
        b = end + 1;
    }
}

void appendComponents(std::string_view line) {
    for (std::size_t b = 0;;) {
        const std::size_t end = std::min(line.find(';', b), line.size());
        reserveOneMore(dekk);
        dekk.push_back(componentOf(line.substr(b, end - b)));
        if (end == line.size()) return;
        b = end + 1;
    }
}

void determineColumnNames() {
    const std::size_t records = std::min(static_cast<std::size_t>(dekNum > 0 ? dekNum : 0), dekk.size());
    // An index beside the list: a relation of many thousand attributes would
    // make the comparison with every entry quadratic.
    NameIndex seen(columnNames);
    std::size_t names = 0;
    for (std::size_t i = 0; i < records; ++i) names += dekk[i].columns.size();
    componentColumns.clear();
    componentColumns.reserve(names);
    // Once the relation proves large, room for the rest at once: growing a
    // list of a million names moves every one of them. At most one per 8
    // bytes of names, so that many repeats of one name cost little.
    constexpr std::size_t kLarge = 1 << 16;
    auto makeRoom = [&] {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < records; ++i)
            for (const std::string_view name : dekk[i].columns) bytes += name.size() + 1;
        const std::size_t expected = std::min(names, bytes / 8);
        columnNames.reserve(std::max(columnNames.size(), expected));
        seen.reserve(expected);
    };
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < records; ++i) {
        const NameArray& list = dekk[i].columns;
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (j + kAhead < list.size()) seen.prefetch(list[j + kAhead]);
            const std::string_view name = list[j];
            const std::int64_t column = seen.find(name);
            if (column >= 0) {
                componentColumns.push_back(static_cast<std::int32_t>(column));
                continue;
            }
            if (columnNames.size() == kLarge) makeRoom();
            columnNames.emplace_back(name);
            seen.add(columnNames.size() - 1);
            componentColumns.push_back(static_cast<std::int32_t>(columnNames.size() - 1));
        }
    }
}

ComponentNumbering::ComponentNumbering() : seen_(columnNames) { numbered.used = true; }

void ComponentNumbering::addLine(std::string_view line) {
    std::size_t names = 0;
    for (std::size_t b = 0;; ++b) {
        std::size_t end = b;
        while (end < line.size() && line[end] != ',' && line[end] != ';') ++end;
        const std::string_view name = line.substr(b, end - b);
        std::int64_t column = seen_.find(name);
        if (column < 0) {
            reserveOneMore(columnNames);
            columnNames.emplace_back(name);
            seen_.add(columnNames.size() - 1);
            column = static_cast<std::int64_t>(columnNames.size() - 1);
        }
        reserveOneMore(componentColumns);
        componentColumns.push_back(static_cast<std::int32_t>(column));
        ++names;
        if (end == line.size() || line[end] == ';') {
            reserveOneMore(numbered.componentSizes);
            numbered.componentSizes.push_back(static_cast<std::uint32_t>(names));
            names = 0;
            if (end == line.size()) return;
        }
        b = end;
    }
}
