#include "check.h"

#include <string>

#include "report.h"
#include "sections.h"

namespace checker {

namespace {

// One line of the records, in full: prefix, the names, and for a
// dependency " -> " and the right side's names.
Error expectRecord(ReportLines& lines, const std::string& prefix, const std::string_view* begin,
                   const std::string_view* end, const Lists<std::string_view>* right = nullptr, std::size_t d = 0) {
    const std::string_view line = lines.peek();
    std::size_t at = 0;
    bool match = !lines.atEnd() && take(line, at, prefix) && takeJoined(line, at, begin, end, ", ");
    if (right) match = match && take(line, at, " -> ") && takeJoined(line, at, right->begin(d), right->end(d), ", ");
    if (!match || at != line.size())
        return "expected the line " + prefix + "... of the input's records, found " + quoted(line);
    lines.next();
    return std::nullopt;
}

Error checkReport(const Input& input, ReportLines& lines, bool& lossless) {
    const std::vector<std::string_view>& names = input.attributes.names();
    if (Error e = expectRecord(lines, "attributes: ", names.data(), names.data() + names.size())) return e;
    for (std::size_t i = 0; i < input.componentCount(); ++i)
        if (Error e = expectRecord(lines, label('R', i + 1) + ": ", input.componentNames.begin(i),
                                   input.componentNames.end(i)))
            return e;
    for (std::size_t d = 0; d < input.dependencyCount(); ++d)
        if (Error e = expectRecord(lines, label('F', d + 1) + ": ", input.leftNames.begin(d), input.leftNames.end(d),
                                   &input.rightNames, d))
            return e;
    if (Error e = checkNotes(input, lines)) return e;
    const std::string_view verdict = lines.peek();
    if (verdict != "verdict: lossless" && verdict != "verdict: not lossless")
        return "expected the verdict line, found " + quoted(verdict);
    lossless = verdict == "verdict: lossless";
    lines.next();
    if (input.columns() == 0) {
        // No component: the relation has no column and nothing to lose.
        if (!lossless) return std::string("the input has no components, so its verdict is lossless");
        std::size_t at = 0;
        if (!take(lines.peek(), at, "proof: no attributes") || !fixedPartEnds(lines.peek(), at))
            return "expected the proof of a relation without attributes, found " + quoted(lines.peek());
        lines.next();
    } else if (lines.peek() == "chase:") {
        if (Error e = checkChase(input, lines, lossless)) return e;
        if (lossless)
            if (Error e = checkProof(input, lines)) return e;
    } else {
        // Why the chase is not shown, when it is not: words only.
        std::size_t at = 0;
        if (take(lines.peek(), at, "chase: not shown") && fixedPartEnds(lines.peek(), at)) lines.next();
        if (Error e = lossless ? checkProof(input, lines) : checkCounterexample(input, lines)) return e;
    }
    return checkPreservation(input, lines);
}

}  // namespace

Finding check(const Input& input, std::string_view report) {
    ReportLines lines(report);
    Finding finding;
    finding.wrong = checkReport(input, lines, finding.lossless);
    // A line cut otherwise than the others may have been read as a record's
    // name ending in a carriage return: that fault first.
    if (lines.fault()) finding.wrong = lines.fault();
    return finding;
}

std::optional<std::string> checkCertificate(std::string_view input, std::string_view report) {
    const std::optional<Input> records = readInput(input);
    if (!records) return std::string(kUtf16Refused);
    return check(*records, report).wrong;
}

}  // namespace checker
