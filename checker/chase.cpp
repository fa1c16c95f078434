// The chase as run by hand: lines that start with "pass " or "turn ", and
// tableaux, each a header of the attributes and one row per component in
// the input's order, up to "final tableau:" and the last tableau. Its
// sentences are not checked (the proof or the counterexample is what proves
// the verdict); its shape is, so that no line of another section passes for
// one of it, and the final tableau is, which for a lossy verdict is the
// counterexample.
#include <string>

#include "sections.h"

namespace checker {

namespace {

// Row place (from 1) of a tableau: "R<place>", then a tab and "a" or
// "b<k>" for each column, k naming a component. full: it holds "a" in every
// column.
Error readRow(const Input& input, std::string_view line, std::size_t place, bool& full) {
    const std::string where = "row " + label('R', place) + " of a tableau of the chase";
    std::size_t at = 0;
    if (!take(line, at, label('R', place)) || (at != line.size() && line[at] != '\t'))
        return where + " is not there: " + quoted(line);
    full = true;
    for (Column c = 0; c < input.columns(); ++c) {
        std::uint64_t k = 0;
        if (!take(line, at, "\t")) return where + " has fewer cells than there are attributes";
        if (take(line, at, "a")) {
        } else if (take(line, at, "b") && takeNumber(line, at, input.componentCount(), k)) {
            full = false;
        } else {
            return where + " has a cell that is neither a nor b<k> for a component R<k>";
        }
        if (at != line.size() && line[at] != '\t') return where + " has a cell that is neither a nor b<k>";
    }
    if (at != line.size()) return where + " has more cells than there are attributes";
    return std::nullopt;
}

bool isHeader(const Input& input, std::string_view line) {
    const std::vector<std::string_view>& names = input.attributes.names();
    std::size_t at = 0;
    return takeJoined(line, at, names.data(), names.data() + names.size(), "\t") && at == line.size();
}

// A whole tableau from its header on; full: some row holds "a" in every
// column.
Error readTableau(const Input& input, ReportLines& lines, bool& full) {
    if (!isHeader(input, lines.peek()))
        return "a tableau of the chase has a header that is not the attributes: " + quoted(lines.peek());
    lines.next();
    full = false;
    for (std::size_t i = 1; i <= input.componentCount(); ++i, lines.next()) {
        bool rowFull = false;
        if (lines.atEnd()) return "the report ends inside a tableau of the chase";
        if (Error e = readRow(input, lines.peek(), i, rowFull)) return e;
        full = full || rowFull;
    }
    return std::nullopt;
}

}  // namespace

Error checkChase(const Input& input, ReportLines& lines, bool lossless) {
    lines.next();  // "chase:"
    for (;; ) {
        if (lines.atEnd()) return std::string("the chase does not end with its final tableau");
        const std::string_view line = lines.peek();
        if (line == "final tableau:") break;
        if (startsWith(line, "pass ") || startsWith(line, "turn ")) {
            lines.next();
            continue;
        }
        bool full = false;
        if (!isHeader(input, line)) return "not a line of the chase: " + quoted(line);
        if (Error e = readTableau(input, lines, full)) return e;
    }
    lines.next();
    if (!lossless) return checkFinalCounterexample(input, lines);
    bool full = false;
    if (Error e = readTableau(input, lines, full)) return e;
    if (!full) return std::string("no row of the final tableau holds \"a\" in every column, yet the verdict is lossless");
    return std::nullopt;
}

}  // namespace checker
