#include "support.h"

#include <sstream>

#include "checker/check.h"
#include "explain/explanation.h"
#include "explain/report.h"
#include "main/driver.h"
#include "main/explain.h"
#include "problem/problem.h"

namespace support {

Design designOf(const std::string& input) {
    Design design;
    DesignReader reader(design);
    std::istringstream in(input);
    readBlocks(in, nullptr, reader);
    return design;
}

std::string reportOf(const std::string& input, std::optional<std::uint64_t> boundCellsBudget) {
    Design design;
    InputLines lines;
    std::istringstream in(input);
    readExplained(in, design, lines, nullptr);
    Explanation explanation = explain(takeProblem(design.numbers), boundCellsBudget);
    explanation.notes = inputNotes(design, *explanation.problem, std::move(lines));
    std::ostringstream report;
    writeReport(report, design, explanation);
    return report.str();
}

std::optional<std::string> explainAndCheck(const std::string& input, std::optional<std::uint64_t> boundCellsBudget) {
    const std::string report = reportOf(input, boundCellsBudget);
    if (auto wrong = checker::checkCertificate(input, report)) return *wrong + "\nreport:\n" + report;
    return std::nullopt;
}

}  // namespace support
