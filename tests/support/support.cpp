#include "support.h"

#include <sstream>

#include "checker/check.h"
#include "explain/explanation.h"
#include "explain/report.h"
#include "main/driver.h"
#include "problem/problem.h"

namespace support {

Design designOf(const std::string& input) {
    Design design;
    DesignReader reader(design);
    std::istringstream in(input);
    readBlocks(in, nullptr, reader);
    return design;
}

std::string reportOf(const std::string& input, std::optional<std::uint64_t> boundCellsBudget,
                     const HandChase::Limits& handChaseLimits) {
    Design design = designOf(input);
    const Explanation explanation = explain(design, takeProblem(design.numbers), boundCellsBudget, handChaseLimits);
    std::ostringstream report;
    writeReport(report, design, explanation);
    return report.str();
}

std::optional<std::string> explainAndCheck(const std::string& input, std::optional<std::uint64_t> boundCellsBudget,
                                           const HandChase::Limits& handChaseLimits) {
    const std::string report = reportOf(input, boundCellsBudget, handChaseLimits);
    if (auto wrong = checker::checkCertificate(input, report)) return *wrong + "\nreport:\n" + report;
    return std::nullopt;
}

}  // namespace support
