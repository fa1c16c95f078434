#include "explain/report.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "explain/proof.h"
#include "state/globals.h"

namespace {

// The proof's steps taken once more, to say what each one changes: one class
// per set of cells that share a symbol, "a" or the symbol of its lowest row.
class StepReplay {
public:
    explicit StepReplay(const Problem& problem) : problem_(problem) {}

    struct Symbol {
        bool distinguished;
        Index lowestRow;
        Index cells;  // how many cells hold it
    };

    Index cell(Index row, Index column) {
        const std::uint64_t key = cellKey(problem_, row, column);
        const auto found = cells_.find(key);
        if (found != cells_.end()) return found->second;
        const auto node = static_cast<Index>(parent_.size());
        const bool marked = isMarked(problem_, row, column);
        parent_.push_back(node);
        symbol_.push_back({marked, row, 1});
        cells_.emplace(key, node);
        if (marked) {
            auto [a, inserted] = distinguished_.emplace(column, node);
            if (!inserted) unite(a->second, node);
        }
        return node;
    }

    Symbol symbolOf(Index node) { return symbol_[static_cast<std::size_t>(find(node))]; }

    void unite(Index a, Index b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        Symbol& into = symbol_[static_cast<std::size_t>(a)];
        const Symbol& from = symbol_[static_cast<std::size_t>(b)];
        into.distinguished = into.distinguished || from.distinguished;
        into.lowestRow = std::min(into.lowestRow, from.lowestRow);
        into.cells += from.cells;
        parent_[static_cast<std::size_t>(b)] = a;
    }

private:
    Index find(Index node) { return findRoot(parent_, node); }

    const Problem& problem_;
    std::unordered_map<std::uint64_t, Index> cells_;
    std::unordered_map<Index, Index> distinguished_;  // column -> a cell marked "a"
    std::vector<Index> parent_;
    std::vector<Symbol> symbol_;
};

template <class Names>
void writeJoined(std::ostream& out, const Names& names, const char* separator) {
    bool first = true;
    for (const std::string_view name : names) {
        if (!first) out << separator;
        out << name;
        first = false;
    }
}

// R<i>: the component's number in the input, counted from 1.
std::string rowLabel(const Problem& problem, Index row) {
    return "R" + std::to_string(problem.component[static_cast<std::size_t>(row)] + 1);
}

std::string symbolText(const Problem& problem, StepReplay::Symbol symbol) {
    if (symbol.distinguished) return "a";
    return "b" + std::to_string(problem.component[static_cast<std::size_t>(symbol.lowestRow)] + 1);
}

// Says what the step changes in the columns the full row needs it for; the
// replay follows those columns only, so a step over thousands of right-side
// columns costs no more than what the proof uses of it.
void writeStep(std::ostream& out, const Problem& problem, StepReplay& replay, std::size_t number,
               const ProofStep& proofStep) {
    ChaseStep step = proofStep.step;
    // A pair of rows is the same pair either way round; the lower row first
    // reads as the chase as written takes its pairs.
    if (step.earlier > step.later) std::swap(step.earlier, step.later);
    const auto d = static_cast<std::size_t>(step.dependency);
    out << "step " << number << ": F" << problem.record[d] + 1 << " on "
        << rowLabel(problem, step.earlier) << ", " << rowLabel(problem, step.later) << ": ";
    if (problem.left.length(d) == 0) {
        out << "its left side names no column, so every pair of rows agrees";
    } else {
        out << "they agree on ";
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            out << (x == problem.left.begin(d) ? "" : ", ") << columnNames[static_cast<std::size_t>(*x)];
    }
    const char* separator = ", so ";
    for (const Index* y = proofStep.columns.data(); y != proofStep.columns.data() + proofStep.columns.size(); ++y) {
        const Index earlier = replay.cell(step.earlier, *y);
        const Index later = replay.cell(step.later, *y);
        const StepReplay::Symbol first = replay.symbolOf(earlier);
        const StepReplay::Symbol second = replay.symbolOf(later);
        if (first.distinguished == second.distinguished && first.lowestRow == second.lowestRow) continue;
        // The losing symbol is replaced in every cell that holds it.
        const bool firstWins = first.distinguished || (!second.distinguished && first.lowestRow < second.lowestRow);
        const StepReplay::Symbol& loser = firstWins ? second : first;
        const Index loserRow = firstWins ? step.later : step.earlier;
        out << separator << columnNames[static_cast<std::size_t>(*y)] << " of "
            << rowLabel(problem, loserRow);
        if (loser.cells > 1) out << " and of every row sharing its symbol";
        out << " becomes " << symbolText(problem, firstWins ? first : second);
        separator = "; ";
        replay.unite(earlier, later);
    }
    out << '\n';
}

}  // namespace

void writeReport(std::ostream& out, const Certificate& certificate) {
    const Problem& problem = certificate.problem();
    out << "attributes: ";
    writeJoined(out, columnNames, ", ");
    out << '\n';
    for (std::size_t i = 0; i < dekk.size(); ++i) {
        out << "R" << i + 1 << ": ";
        writeJoined(out, dekk[i].columns, ", ");
        out << '\n';
    }
    for (std::size_t d = 0; d < ff.size(); ++d) {
        out << "F" << d + 1 << ": ";
        writeJoined(out, ff[d].left, ", ");
        out << " -> ";
        writeJoined(out, ff[d].right, ", ");
        out << '\n';
    }

    if (certificate.lossless) {
        out << "verdict: lossless\n";
        if (certificate.fullRow < 0) {
            out << "proof: no attributes: the relation has no column, so nothing can be lost\n";
            return;
        }
        out << "proof: " << rowLabel(problem, certificate.fullRow) << " holds \"a\" in every column";
        if (certificate.steps.empty()) {
            out << " from the start: its component holds every attribute\n";
            return;
        }
        out << " after the " << certificate.steps.size()
            << (certificate.steps.size() == 1 ? " chase step" : " chase steps")
            << " below; in each, two rows that agree on the left side of a dependency"
               " get equal symbols in its right side (\"a\" wins, else the lower row's b)\n";
        StepReplay replay(problem);
        for (std::size_t s = 0; s < certificate.steps.size(); ++s)
            writeStep(out, problem, replay, s + 1, certificate.steps[s]);
        return;
    }

    out << "verdict: not lossless\n"
           "counterexample: the chased tableau below, read as a relation, satisfies every"
           " dependency, and each component's row holds \"a\" on that component's attributes;"
           " so the join of its projections on the components holds the row of \"a\" in every"
           " column, which the relation itself does not (b<k>: a value shared with row R<k>)\n";
    writeJoined(out, columnNames, "\t");
    out << '\n';
    for (std::size_t r = 0; r < problem.rows.size(); ++r) {
        const auto row = static_cast<Index>(r);
        out << rowLabel(problem, row);
        for (Index c = 0; c < problem.columns; ++c) {
            const Index symbol = certificate.run->symbolOf(row, c);
            out << '\t';
            if (symbol == 0) {
                out << 'a';
            } else {
                out << 'b' << problem.component[static_cast<std::size_t>(symbol - 1)] + 1;
            }
        }
        out << '\n';
    }
}

void explainState(std::ostream& out) { writeReport(out, certify()); }
