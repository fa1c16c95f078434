/*
 * Turns an input's text into a design and a report in memory, and tests the report in two ways.
 * The input and its report go first to the checker and then to a replay, which rebuilds the
 * tableau from the input and reads the proof's step lines as text. The replay carries one tableau
 * from step to step, so the lines must be taken in the order written. The first disagreement comes
 * back as a message, and nullopt means that none was found.
 */
#include "support.h"

#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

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

std::string reportOf(const std::string& input, std::optional<std::uint64_t> boundCellsBudget,
                     const HandChase::Limits& handChaseLimits) {
    Design design;
    InputLines lines;
    std::istringstream in(input);
    readExplained(in, design, lines, nullptr);
    Explanation explanation = explain(design, takeProblem(design.numbers), boundCellsBudget, handChaseLimits);
    // The notes read the problem held by the explanation, so they can be made only after explain,
    // and must be in place before the report is written.
    explanation.notes = inputNotes(design, *explanation.problem, std::move(lines));
    std::ostringstream report;
    writeReport(report, design, explanation);
    return report.str();
}

std::optional<std::string> explainAndCheck(const std::string& input, std::optional<std::uint64_t> boundCellsBudget,
                                           const HandChase::Limits& handChaseLimits) {
    const std::string report = reportOf(input, boundCellsBudget, handChaseLimits);
    // The report is added to the message, so that a failing test shows the text that was objected
    // to.
    if (auto wrong = checker::checkCertificate(input, report)) return *wrong + "\nreport:\n" + report;
    if (auto wrong = stepsAsReplayed(input, report)) return *wrong + "\nreport:\n" + report;
    return std::nullopt;
}

namespace {

// A number at at, taken; -1 when there is none.
long numberAt(std::string_view text, std::size_t& at) {
    // Starting at -1 keeps "no digits" apart from a written 0. Callers that subtract 1 for a row
    // get -2 or -1 from these, and both fail their test for a negative row.
    long number = -1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        number = (number < 0 ? 0 : number * 10) + (text[at] - '0');
    return number;
}

// Moves at only on a match, so after a failed try the caller can test for something else at the
// same place. at may be at most text.size(), as substr throws beyond it.
bool takeText(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

}  // namespace

std::optional<std::string> stepsAsReplayed(const std::string& input, const std::string& report) {
    // The heading counts only at the start of a line: at the very start of the report, or right
    // after a newline, which the head + 1 below then skips.
    const std::size_t head = report.rfind("proof: R", 0) == 0 ? 0 : report.find("\nproof: R");
    if (head == std::string::npos) return std::nullopt;
    const std::string_view proof = std::string_view(report).substr(head == 0 ? 0 : head + 1);
    if (proof.substr(0, proof.find('\n')).find("too wide to follow whole") != std::string_view::npos)
        return std::nullopt;
    const Design design = designOf(input);
    std::map<std::string_view, std::size_t> columnOf;
    for (std::size_t c = 0; c < design.attributes().size(); ++c) columnOf.emplace(design.attributes()[c], c);
    // A cell's symbol: 0 for "a", k for b<k>.
    std::vector<std::vector<long>> tableau;
    for (std::size_t r = 0; r < design.components.size(); ++r) {
        // Row r starts with its own number r + 1 in every column, then gets 0 where its component
        // has the column. With attributes A, B, C, a second component A, C gives 0, 2, 0.
        tableau.emplace_back(design.attributes().size(), static_cast<long>(r + 1));
        for (const std::string_view name : design.components[r]) tableau[r][columnOf.at(name)] = 0;
    }
    using Cells = std::map<std::pair<std::size_t, std::size_t>, long>;  // (row, column) -> what it becomes
    std::size_t at = proof.find('\n') + 1;
    while (at < proof.size() && proof.substr(at, 5) == "step ") {
        const std::size_t end = proof.find('\n', at);
        const std::string_view line = proof.substr(at, end - at);
        // A last line without a newline has end at npos, and end + 1 wraps to 0. The text there
        // begins with "proof", not "step ", so the loop ends.
        at = end + 1;
        const std::string where = std::string(line.substr(0, line.find(':')));
        // Without ": F" the sum wraps to 2, inside the word "step", where there is no digit: d
        // stays -1 and the line is refused below.
        std::size_t p = line.find(": F") + 3;
        const long d = numberAt(line, p);
        long first = -1, second = -1;
        if (takeText(line, p, " on R")) first = numberAt(line, p) - 1;
        if (takeText(line, p, ", R")) second = numberAt(line, p) - 1;
        const std::size_t rows = tableau.size();
        // The numbers come from the report's text, so they are tested here before they index the
        // dependencies or the tableau. The signs are tested before the casts, which would turn a
        // negative into a huge number.
        if (d < 1 || static_cast<std::size_t>(d) > design.dependencies.size() || first < 0 || second < 0 ||
            static_cast<std::size_t>(first) >= rows || static_cast<std::size_t>(second) >= rows)
            return where + ": not a step of this input";
        // The cells the sentence names.
        Cells named;
        const std::string_view kNoLeft = ": its left side names no column, so every pair of rows agrees, so ";
        // The phrase for an empty left side has an earlier ", so " of its own, where a plain
        // search would stop too soon. It also ends in those five characters, so stepping back 5
        // from its end lets both cases skip them with so + 5.
        std::size_t so = line.substr(p, kNoLeft.size()) == kNoLeft ? p + kNoLeft.size() - 5 : line.find(", so ", p);
        if (so == std::string_view::npos) return where + ": names no change";
        std::string_view changes = line.substr(so + 5);
        for (;;) {
            const std::size_t stop = changes.find("; ");
            const std::string_view group = changes.substr(0, stop);
            const std::size_t of = group.find(" of R");
            if (of == std::string_view::npos) return where + ": a change without its row";
            std::size_t g = of + 5;
            const long row = numberAt(group, g) - 1;
            const bool shared = group.find(" and of every row sharing") != std::string_view::npos;
            const std::size_t becomes = group.find(" become");
            if (row < 0 || static_cast<std::size_t>(row) >= rows || becomes == std::string_view::npos)
                return where + ": a change without its row or what it becomes";
            // The search starts inside the word, so "become" and "becomes" both lead to the symbol
            // after the next space. For "b12" the b is stepped over and 12 is read; "a" leaves 0.
            std::size_t w = group.find(' ', becomes + 1) + 1;
            long symbol = 0;
            if (!takeText(group, w, "a")) {
                ++w;
                symbol = numberAt(group, w);
            }
            const std::string_view names = group.substr(0, of);
            // After the last name, from is names.size() + 2 and the loop ends. An empty list still
            // takes one turn, and its empty name is looked up like the others.
            for (std::size_t from = 0; from <= names.size();) {
                std::size_t comma = names.find(", ", from);
                if (comma == std::string_view::npos) comma = names.size();
                const auto column = columnOf.find(names.substr(from, comma - from));
                if (column == columnOf.end()) return where + ": names no attribute";
                const std::size_t c = column->second;
                // Read before the step is applied below, so "every row sharing" means the rows
                // that hold the same symbol in this column as the step begins.
                const long held = tableau[static_cast<std::size_t>(row)][c];
                for (std::size_t r = 0; r < rows; ++r)
                    if (r == static_cast<std::size_t>(row) || (shared && tableau[r][c] == held)) named[{r, c}] = symbol;
                from = comma + 2;
            }
            if (stop == std::string_view::npos) break;
            changes = changes.substr(stop + 2);
        }
        // The cells the step changes: in each right-side column, the cells
        // of the losing symbol take the winning one.
        Cells changed;
        for (const std::string_view name : design.dependencies[static_cast<std::size_t>(d - 1)].right) {
            const auto column = columnOf.find(name);
            if (column == columnOf.end()) continue;
            const std::size_t c = column->second;
            const long x = tableau[static_cast<std::size_t>(first)][c];
            const long y = tableau[static_cast<std::size_t>(second)][c];
            if (x == y) continue;
            // "a" wins over a numbered symbol, and otherwise the smaller number wins: b2 and b5
            // both become b2.
            const long winner = x == 0 || y == 0 ? 0 : std::min(x, y);
            const long loser = winner == x ? y : x;
            // The losing symbol is replaced in the whole column, not just in the two rows: with 2,
            // 5, 5 and the step on the first two rows, the third changes too. The tableau keeps
            // the result for the next step.
            for (std::size_t r = 0; r < rows; ++r)
                if (tableau[r][c] == loser) {
                    changed[{r, c}] = winner;
                    tableau[r][c] = winner;
                }
        }
        // Both maps are keyed by row and column, so the order in which the sentence names its
        // cells does not matter, but a missing cell, an extra one or a different symbol does.
        if (named != changed) {
            auto list = [&](const Cells& cells) {
                std::string text;
                for (const auto& [cell, symbol] : cells)
                    text += " " + design.attributes()[cell.second] + " of R" + std::to_string(cell.first + 1) + " to " +
                            (symbol == 0 ? "a" : "b" + std::to_string(symbol));
                return text;
            };
            return where + ": the sentence names" + list(named) + "; the step changes" + list(changed);
        }
    }
    return std::nullopt;
}

}  // namespace support
