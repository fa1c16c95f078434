#include <string>

#include "sections.h"

namespace checker {

namespace {

// Whether a note's text opens with text of line quoted in double quotes:
// some '"' after the first ends a quote that stands in the line. A name may
// hold '"' itself, so every closing one is tried.
bool quotesLine(std::string_view text, std::string_view line) {
    // A note on an empty block quotes nothing; every other note opens
    // with its quote.
    if (text.empty() || text[0] != '"')
        return text.substr(0, 14) == "no component: " || text.substr(0, 15) == "no dependency: ";
    for (std::size_t close = text.find('"', 1); close != std::string_view::npos; close = text.find('"', close + 1))
        if (close > 1 && line.find(text.substr(1, close - 1)) != std::string_view::npos) return true;
    return false;
}

}  // namespace

Error checkNotes(const Input& input, ReportLines& lines) {
    const std::string_view head = lines.peek();
    if (head == "notes: none") {
        lines.next();
        return std::nullopt;
    }
    std::size_t at = 0;
    std::uint64_t count = 0;
    if (lines.atEnd() || !take(head, at, "notes: ") || !takeNumber(head, at, ~std::uint64_t{0}, count) ||
        !take(head, at, " findings") || at != head.size())
        return "expected the line notes: none or notes: N findings after the records, found " + quoted(head);
    lines.next();
    std::uint64_t previous = 1;
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::string_view line = lines.peek();
        std::size_t p = 0;
        std::uint64_t number = 0;
        if (lines.atEnd() || !take(line, p, "note L") || !takeNumber(line, p, input.lines.size(), number) ||
            !take(line, p, ": "))
            return "expected note " + std::to_string(n + 1) + " of " + std::to_string(count) +
                   " as note L<n>: with a line of the input, found " + quoted(line);
        if (number < previous) return "the notes are not in line order: " + quoted(line);
        previous = number;
        if (!quotesLine(line.substr(p), input.line(number)))
            return "the note does not open with a quote of text that stands in line " + std::to_string(number) +
                   " of the input: " + quoted(line);
        lines.next();
    }
    return std::nullopt;
}

}  // namespace checker
