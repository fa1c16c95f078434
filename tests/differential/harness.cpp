#include "harness.h"

#include "checker/check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "analysis/preservation.h"
#include "chase/agreement_bound.h"
#include "chase/do_chase.h"
#include "chase/pipeline.h"
#include "chase/step_log.h"
#include "chase/tableau.h"
#include "main/driver.h"
#include "problem/problem.h"
#include "readers/design.h"
#include "support.h"

namespace differential {

namespace {

// A shell command that writes the input file, byte for byte.
std::string pasteable(const Input& input) {
    std::ostringstream out;
    out << "input file: printf '%b' '";
    for (unsigned char ch : input) {
        if (ch == '\n') {
            out << "\\n";
        } else if (ch == '\\' || ch == '\'' || ch < 0x20 || ch >= 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out << "\\x" << hex[ch >> 4] << hex[ch & 15];
        } else {
            out << ch;
        }
    }
    out << "' > input.txt\n";
    return out.str();
}

std::string verdictName(bool lossless) { return lossless ? "lossless" : "not lossless"; }

// The marked tableau of the problem with the steps replayed on it: a
// union-find per column over the rows and one node for "a". Checks that
// each step's rows agree on its left side when it comes.
class Replay {
public:
    explicit Replay(const Problem& problem)
        : problem_(problem), rows_(static_cast<Index>(problem.rows.size())),
          parent_(static_cast<std::size_t>(problem.columns) * (problem.rows.size() + 1)) {
        for (std::size_t i = 0; i < parent_.size(); ++i) parent_[i] = static_cast<Index>(i % (problem.rows.size() + 1));
        for (std::size_t r = 0; r < problem.rows.size(); ++r)
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c) join(*c, static_cast<Index>(r), rows_);
    }

    // False when the step's rows disagree on a left column.
    bool apply(const ChaseStep& step) {
        const auto d = static_cast<std::size_t>(step.dependency);
        if (d >= problem_.dependencies() || step.earlier < 0 || step.earlier >= rows_ || step.later < 0 ||
            step.later >= rows_)
            return false;
        for (const Index* x = problem_.left.begin(d); x != problem_.left.end(d); ++x)
            if (find(*x, step.earlier) != find(*x, step.later)) return false;
        for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) join(*y, step.earlier, step.later);
        return true;
    }

    // 0 for "a", otherwise 1 + the lowest row of the cell's class.
    Index symbolOf(Index row, Index column) {
        const Index root = find(column, row);
        if (root == find(column, rows_)) return 0;
        for (Index r = 0; r < rows_; ++r)
            if (find(column, r) == root) return 1 + r;
        return 1 + row;
    }

    bool fullRow(Index row) {
        for (Index c = 0; c < problem_.columns; ++c)
            if (symbolOf(row, c) != 0) return false;
        return true;
    }

private:
    Index& at(Index column, Index node) {
        return parent_[static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_ + 1) +
                       static_cast<std::size_t>(node)];
    }
    Index find(Index column, Index node) {
        while (at(column, node) != node) node = at(column, node) = at(column, at(column, node));
        return node;
    }
    void join(Index column, Index a, Index b) {
        a = find(column, a);
        b = find(column, b);
        if (a != b) at(column, std::min(a, b)) = std::max(a, b);  // the "a" node is the highest
    }

    const Problem& problem_;
    Index rows_;
    std::vector<Index> parent_;
};

// Checks a run's step log and, for a lossy verdict, its chased tableau
// against the chase as written's (chased is that tableau, one row per
// component). Nothing when both hold.
std::optional<std::string> hookProblem(const ChaseRun& run, const StepLog& steps,
                                       const Tableau& chased) {
    const Problem& problem = run.problem();
    Replay replay(problem);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!replay.apply(steps.step(i))) return "step " + std::to_string(i) + " of the log joins rows that disagree";
    if (run.lossless()) {
        if (problem.columns > 0 && (run.fullRow() < 0 || !replay.fullRow(run.fullRow())))
            return std::string("the step log does not reach the full row");
        return std::nullopt;
    }
    // Read a block of rows at a time, in blocks of growing odd sizes, the
    // cells must be the ones read one at a time.
    const auto rows = static_cast<Index>(problem.rows.size());
    const auto columns = static_cast<std::size_t>(problem.columns);
    std::vector<Index> block;
    for (Index first = 0, size = 1; first < rows; first += size, size = 2 * size + 1) {
        size = std::min(size, rows - first);
        block.assign(static_cast<std::size_t>(size) * columns, -1);
        run.tableau().rowSymbols(first, size, block.data());
        for (Index r = 0; r < size; ++r)
            for (std::size_t c = 0; c < columns; ++c)
                if (block[static_cast<std::size_t>(r) * columns + c] !=
                    run.tableau().symbolOf(first + r, static_cast<Index>(c)))
                    return "rowSymbols and symbolOf differ in row " + std::to_string(first + r);
    }
    if (run.decidedBy() == Stage::kAgreementBound) {
        // The bound's tableau joins at least what the chase joins, gives
        // each row "a" on its component, has no full row, and satisfies
        // every dependency: a counterexample of its own.
        for (Index c = 0; c < problem.columns; ++c) {
            std::map<Symbol, Index> bound;  // the chase as written's symbol -> the bound's
            for (std::size_t r = 0; r < problem.rows.size(); ++r) {
                const Index symbol = run.tableau().symbolOf(static_cast<Index>(r), c);
                const Symbol plain =
                    chased.rows[static_cast<std::size_t>(problem.component[r])][static_cast<std::size_t>(c)];
                if (plain == kDistinguished && symbol != 0)
                    return "the bound lacks an \"a\" the chase gives, in column " + std::to_string(c);
                if (bound.emplace(plain, symbol).first->second != symbol)
                    return "the bound parts cells the chase joins, in column " + std::to_string(c);
            }
        }
        std::vector<std::vector<Index>> cells(problem.rows.size());
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            for (Index c = 0; c < problem.columns; ++c) cells[r].push_back(run.tableau().symbolOf(static_cast<Index>(r), c));
            if (std::count(cells[r].begin(), cells[r].end(), 0) == problem.columns)
                return "the bound has a full row, " + std::to_string(r);
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                if (cells[r][static_cast<std::size_t>(*c)] != 0) return std::string("the bound drops a marked \"a\"");
        }
        for (std::size_t d = 0; d < problem.dependencies(); ++d)
            for (std::size_t p = 0; p < cells.size(); ++p)
                for (std::size_t q = p + 1; q < cells.size(); ++q) {
                    auto agree = [&](const Index* from, const Index* to) {
                        return std::all_of(from, to, [&](Index c) {
                            return cells[p][static_cast<std::size_t>(c)] == cells[q][static_cast<std::size_t>(c)];
                        });
                    };
                    if (agree(problem.left.begin(d), problem.left.end(d)) &&
                        !agree(problem.right.begin(d), problem.right.end(d)))
                        return "the bound breaks dependency " + std::to_string(d);
                }
        // Its cells made once for a counterexample at scale: the same.
        const Lists byLeft = dependenciesByLeftColumn(problem);
        const Lists byRight = dependenciesByRightColumn(problem);  // the bound keeps a reference
        AgreementBound bound(problem, byLeft, byRight);
        if (!bound.rowsApart(UINT64_MAX) || !bound.keepDistinguished(UINT64_MAX))
            return std::string("the bound parts the rows once, not twice");
        std::vector<Index> all(problem.rows.size());
        std::iota(all.begin(), all.end(), 0);
        ShownCells shown;
        bound.cellsOfRows(all, shown);
        std::vector<Index> row(columns);
        std::vector<Index> distinguished(columns);
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            bound.distinguishedCells(static_cast<Index>(r), distinguished.data());
            shown.rowInto(r, static_cast<Index>(r) + 1, row.data(), columns);
            for (std::size_t c = 0; c < columns; ++c) {
                if ((distinguished[c] == 0) != (cells[r][c] == 0))
                    return "the bound's kept \"a\" cells differ in row " + std::to_string(r);
                if (row[c] != cells[r][c] ||
                    shown.at(r, static_cast<Index>(r) + 1, static_cast<Index>(c)) != cells[r][c])
                    return "the bound's cells made once differ in row " + std::to_string(r);
            }
        }
        return std::nullopt;
    }
    if (run.decidedBy() == Stage::kSuperkeys) {
        // Each row holds "a" on its component's closure, which holds what the
        // chase gives it, and its own symbol elsewhere.
        for (Index c = 0; c < problem.columns; ++c) {
            for (std::size_t r = 0; r < problem.rows.size(); ++r) {
                const auto row = static_cast<Index>(r);
                const Index symbol = run.tableau().symbolOf(row, c);
                const Symbol plain =
                    chased.rows[static_cast<std::size_t>(problem.component[r])][static_cast<std::size_t>(c)];
                if (symbol != 0 && symbol != row + 1) return "a row without a superkey shares a symbol";
                if (plain == kDistinguished && symbol != 0)
                    return "a closure lacks an \"a\" the chase gives, in column " + std::to_string(c);
            }
        }
        return std::nullopt;
    }
    // The chase as written names a merged class after whichever row's symbol
    // won, so the tableaux are compared up to renaming: equal cells give
    // equal symbols and "a" is "a", in both.
    for (Index c = 0; c < problem.columns; ++c) {
        std::map<Index, Symbol> written;  // fast symbol -> the chase as written's
        std::map<Symbol, Index> fast;
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            const auto row = static_cast<Index>(r);
            const Index symbol = run.tableau().symbolOf(row, c);
            if (replay.symbolOf(row, c) != symbol) return "the step log misses a merge in column " + std::to_string(c);
            const Symbol plain = chased.rows[static_cast<std::size_t>(problem.component[r])][static_cast<std::size_t>(c)];
            if ((symbol == 0) != (plain == kDistinguished)) return "symbolOf and the chased tableau differ on \"a\"";
            if (written.emplace(symbol, plain).first->second != plain ||
                fast.emplace(plain, symbol).first->second != symbol)
                return "symbolOf and the chased tableau differ in column " + std::to_string(c);
        }
    }
    return std::nullopt;
}

struct Way {
    const char* name;
    Tuning tuning;
    bool checkHooks;
};

// An engine alone: the superkey test would decide most small lossy inputs
// before it runs.
Tuning alone(ClosureFirst closure, std::uint64_t budget, RowSetShape shape) {
    Tuning tuning;
    tuning.closure = closure;
    tuning.closureBudget = budget;
    tuning.rowSets = shape;
    tuning.superkeys = false;
    tuning.agreementBound = false;
    tuning.linkedColumns = false;
    return tuning;
}

Tuning linked(Tuning tuning) {
    tuning.linkedColumns = true;
    return tuning;
}

Tuning noPairs(Tuning tuning) {
    tuning.rowPairs = false;
    return tuning;
}

Tuning pairsWithin(Tuning tuning, std::uint64_t budget) {
    tuning.rowPairsBudget = budget;
    return tuning;
}

Tuning bulk(Tuning tuning) {
    tuning.bulkGainRows = 1;
    return tuning;
}

Tuning splitEvery(Tuning tuning) {
    tuning.signatureSplitRows = 1;
    return tuning;
}

Tuning wholeLogs(Tuning tuning) {
    tuning.wholeLogAbove = 1;
    return tuning;
}

Tuning scanUpTo(Tuning tuning, std::uint64_t rows) {
    tuning.signatureScanRows = rows;
    return tuning;
}

const Way kWays[] = {
    {"fast", {}, false},
    {"fast with the step log", {}, true},
    {"quick closure first", alone(ClosureFirst::kAlways, 0, RowSetShape::kChosen), true},
    // Linked columns are given only where no step is logged: the verdict
    // and its full row are checked.
    {"quick closure first, linked columns", noPairs(linked(alone(ClosureFirst::kAlways, 0, RowSetShape::kChosen))),
     false},
    {"quick closure over budget, then the fixpoint", noPairs(alone(ClosureFirst::kAlways, 1, RowSetShape::kChosen)),
     true},
    {"quick closure over budget, then the closure over pairs of rows", alone(ClosureFirst::kAlways, 1, RowSetShape::kChosen),
     true},
    {"closure over pairs of rows over budget, then the fixpoint",
     pairsWithin(alone(ClosureFirst::kAlways, 1, RowSetShape::kChosen), 1), true},
    {"full fixpoint alone", alone(ClosureFirst::kNever, 0, RowSetShape::kChosen), true},
    {"full fixpoint alone, lists only", alone(ClosureFirst::kNever, 0, RowSetShape::kAlwaysSparse), true},
    {"full fixpoint alone, bits only", alone(ClosureFirst::kNever, 0, RowSetShape::kAlwaysDense), true},
    {"full fixpoint alone, every gain in bulk", bulk(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen)), true},
    {"full fixpoint alone, changes split into signatures", splitEvery(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen)),
     true},
    {"full fixpoint alone, bits only, changes split into signatures",
     splitEvery(alone(ClosureFirst::kNever, 0, RowSetShape::kAlwaysDense)), true},
    {"full fixpoint alone, logs read as whole columns", wholeLogs(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen)),
     true},
    // The signature table alone; classes of two rows gone through and
    // larger ones in the table, so that classes grow past the size; every
    // class gone through.
    {"full fixpoint alone, signatures in the table alone",
     scanUpTo(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen), 1), true},
    {"full fixpoint alone, changes split, signatures through classes of two rows",
     scanUpTo(splitEvery(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen)), 2), true},
    {"full fixpoint alone, signatures through their classes alone",
     scanUpTo(alone(ClosureFirst::kNever, 0, RowSetShape::kChosen), UINT64_MAX), true},
};

void tallyRun(PathTally& tally, const std::string& way, const ChaseRun& run, const Probes& probes) {
    const bool lossless = run.lossless();
    // Rarely on the tool's own way, whose quick closure waits for 64 rows.
    if (probes.closureLinked) tally.add("any way: quick closure took linked columns", lossless);
    // What came after it, the agreement bound or the fixpoint, is counted
    // below.
    const StageOutcome closure = run.outcome(Stage::kQuickClosure);
    if (closure == StageOutcome::kUndecided || closure == StageOutcome::kOverBudget)
        tally.add(way + (closure == StageOutcome::kOverBudget ? ": quick closure over budget"
                                                               : ": quick closure, no full row"),
                  lossless);
    // A lossless design that no pair of rows fills but the fixpoint does
    // needs symbols three rows share, which few inputs of the tool's own
    // size show.
    // The fixpoint after it, likewise, is counted over every way that took
    // it.
    const StageOutcome pairs = run.outcome(Stage::kRowPairs);
    const bool pairsRan = pairs != StageOutcome::kNotRun;
    if (pairsRan && pairs != StageOutcome::kDecided)
        tally.add("any way: closure over pairs of rows, no full row", lossless);
    const std::string fixpointWay = pairsRan ? std::string("any way after pairs of rows") : way;
    switch (run.decidedBy()) {
        case Stage::kMarking: tally.add(way + ": marking", lossless); return;
        case Stage::kQuickClosure: tally.add(way + ": quick closure finds a full row", lossless); return;
        case Stage::kSuperkeys: tally.add(way + ": no superkey, so not lossless", lossless); return;
        case Stage::kAgreementBound: tally.add(way + ": rows apart, so not lossless", lossless); return;
        case Stage::kRowPairs: tally.add(way + ": closure over pairs of rows finds a full row", lossless); return;
        case Stage::kFixpoint: break;
    }
    tally.add(fixpointWay + ": full fixpoint", lossless);
    const struct {
        bool used;
        const char* name;
    } features[] = {
        {probes.denseSets, "sets in bits"},
        {!probes.denseSets, "sets in lists only"},
        {probes.sharedSymbols, "shared symbols"},
        {probes.denseClasses, "shared symbols in bits"},
        {probes.emptyLeftSides, "empty left sides"},
    };
    for (const auto& feature : features)
        if (feature.used) tally.add(fixpointWay + ": full fixpoint, " + feature.name, lossless);
    // Rarer on some ways than others: counted over all of them.
    const struct {
        bool used;
        const char* name;
    } anyWay[] = {
        {probes.rowsPassedOn, "a row's new \"a\" passed on"},
        {probes.unitsActivated, "a column made active by a row's new \"a\""},
        {probes.pairsPassedOn, "one-column left sides passed a pair"},
        {probes.cellArrays, "shared cells in an array"},
        {probes.wordsPassedOn, "rows that gained \"a\" together took a column together"},
        {probes.bulkGains, "rows gained in bulk passed on by looks"},
        {probes.signaturesSplit, "changed rows split into signatures before lookup"},
        {probes.groupsByRow, "changed rows split row by row"},
        {probes.groupsByClass, "changed rows split class by class"},
        {probes.signaturesMet, "a row took a signature another row held on a left side of several columns"},
        {probes.signaturesScanned, "a signature looked for among its smallest class's rows"},
        {probes.classesOutgrewScan, "a class grown past that size looked up again"},
        {probes.wholeColumns, "a long log read as its whole column"},
        {probes.rightRepeated, "a right column repeated within a round left alone"},
        {probes.repeatsLeftOut, "a dependency repeating an earlier one left out"},
        {probes.leftSidesShared, "dependencies of one left side looked at as one"},
    };
    // Each is expected on both verdicts, so one never reached is named too.
    for (const auto& feature : anyWay) {
        const std::string path = std::string("any way: full fixpoint, ") + feature.name;
        if (feature.used) tally.add(path, lossless);
        else tally.expect(path);
    }
}

// Ullman's test as written, on the records themselves: for each dependency
// X -> Y (names that are no attribute left out), trivial when Y lies in X,
// else in the first component that holds X and Y, else Z = X grows by
// passes over every component, Z := Z ∪ ((Z ∩ R)+ ∩ R) with the closure
// taken by firing dependencies until none fires, until Y lies in Z or a
// pass adds nothing; a kept one lists the components of the passes that
// gave Y, and what they found of Z, and so on back. The section's lines as
// the report must give them, up to their free text.
std::vector<std::string> plainPreservation(const Design& design) {
    const std::vector<std::string>& attributes = design.attributes();
    std::map<std::string, int> columnOf;
    for (std::size_t c = 0; c < attributes.size(); ++c) columnOf.emplace(attributes[c], static_cast<int>(c));
    using Set = std::vector<bool>;
    auto setOf = [&](const NameArray& names) {
        Set set(attributes.size(), false);
        for (const std::string_view name : names) {
            const auto found = columnOf.find(std::string(name));
            if (found != columnOf.end()) set[static_cast<std::size_t>(found->second)] = true;
        }
        return set;
    };
    auto within = [](const Set& a, const Set& b) {
        for (std::size_t c = 0; c < a.size(); ++c)
            if (a[c] && !b[c]) return false;
        return true;
    };
    std::vector<Set> components, left, right;
    for (const NameArray& component : design.components) components.push_back(setOf(component));
    for (const Dependency& dependency : design.dependencies) {
        left.push_back(setOf(dependency.left));
        right.push_back(setOf(dependency.right));
    }
    // Closures are looked up once taken: the test asks for the same set's
    // again and again.
    std::map<Set, Set> closures;
    auto closure = [&](const Set& of) {
        const auto known = closures.find(of);
        if (known != closures.end()) return known->second;
        Set set = of;
        for (bool fired = true; fired;) {
            fired = false;
            for (std::size_t d = 0; d < design.dependencies.size(); ++d)
                if (within(left[d], set) && !within(right[d], set)) {
                    for (std::size_t c = 0; c < set.size(); ++c) set[c] = set[c] || right[d][c];
                    fired = true;
                }
        }
        closures.emplace(of, set);
        return set;
    };
    std::vector<std::string> lines;
    bool every = true;
    for (std::size_t d = 0; d < design.dependencies.size(); ++d) {
        const std::string record = "F" + std::to_string(d + 1);
        if (within(right[d], left[d])) {
            lines.push_back("kept " + record + ": trivially");
            continue;
        }
        Set both = left[d];
        for (std::size_t c = 0; c < both.size(); ++c) both[c] = both[c] || right[d][c];
        std::size_t holder = 0;
        while (holder < components.size() && !within(both, components[holder])) ++holder;
        if (holder < components.size()) {
            lines.push_back("kept " + record + ": in R" + std::to_string(holder + 1));
            continue;
        }
        // Which look gave Z each column (0: the left side), and the
        // component of each look that added something.
        Set z = left[d];
        std::vector<std::size_t> stepOf(z.size(), 0);
        std::vector<std::size_t> used;
        for (bool grew = true; grew && !within(right[d], z);) {
            grew = false;
            for (std::size_t i = 0; i < components.size() && !within(right[d], z); ++i) {
                Set w(z.size(), false);
                for (std::size_t c = 0; c < z.size(); ++c) w[c] = z[c] && components[i][c];
                const Set reached = closure(w);
                bool added = false;
                for (std::size_t c = 0; c < z.size(); ++c)
                    if (reached[c] && components[i][c] && !z[c]) {
                        z[c] = added = true;
                        stepOf[c] = used.size() + 1;
                    }
                if (added) used.push_back(i);
                grew = grew || added;
            }
        }
        if (within(right[d], z)) {
            // The looks the right side needs: those that gave its columns,
            // and for each such look, those that gave what it found of Z.
            std::set<std::size_t> needed;
            std::vector<std::size_t> open;
            auto need = [&](std::size_t c) {
                if (stepOf[c] > 0 && needed.insert(stepOf[c]).second) open.push_back(stepOf[c]);
            };
            for (std::size_t c = 0; c < z.size(); ++c)
                if (right[d][c]) need(c);
            while (!open.empty()) {
                const std::size_t step = open.back();
                open.pop_back();
                for (std::size_t c = 0; c < z.size(); ++c)
                    if (components[used[step - 1]][c] && z[c] && stepOf[c] < step) need(c);
            }
            std::string via;
            for (const std::size_t step : needed) via += (via.empty() ? "R" : ", R") + std::to_string(used[step - 1] + 1);
            lines.push_back("kept " + record + ": via " + via);
            continue;
        }
        every = false;
        std::string agree;
        const char* separator = "";
        for (std::size_t c = 0; c < z.size(); ++c)
            if (z[c]) {
                agree += separator + attributes[c];
                separator = ", ";
            }
        lines.push_back("lost " + record + ": agree on " + agree);
    }
    lines.insert(lines.begin(), every ? "preservation: every dependency is preserved"
                                      : "preservation: not every dependency is preserved");
    return lines;
}

// The report's preservation section, each line up to its free text.
std::vector<std::string> reportedPreservation(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t at = report.find("\npreservation: ");
    if (at == std::string::npos) return lines;
    for (++at; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
        lines.push_back(line.substr(0, line.find("; ")));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The report's certificates put to the checker, every step's named cells
// compared with a replay on the literal tableau, and its preservation
// section compared with expected, Ullman's test as written: what is wrong,
// or nothing.
std::optional<std::string> reportProblem(const Input& input, const std::string& report,
                                        const std::vector<std::string>& expected) {
    if (const auto wrong = checker::checkCertificate(input, report))
        return "certificate: " + *wrong + "\nreport:\n" + report;
    if (const auto wrong = support::stepsAsReplayed(input, report))
        return "steps: " + *wrong + "\nreport:\n" + report;
    if (reportedPreservation(report) == expected) return std::nullopt;
    std::string lines;
    for (const std::string& line : expected) lines += line + "\n";
    return "preservation differs from Ullman's test as written, which gives:\n" + lines + "report:\n" + report;
}

// The input of these component and dependency lines, a blank line between.
Input inputOf(const std::vector<std::string>& components, const std::vector<std::string>& dependencies) {
    std::string input;
    for (const std::string& line : components) input += line + "\n";
    input += "\n";
    for (const std::string& line : dependencies) input += line + "\n";
    return input;
}

}  // namespace

void PathTally::add(const std::string& path, bool lossless) {
    Counts& counts = counts_[path];
    ++(lossless ? counts.lossless : counts.lossy);
}

void PathTally::expect(const std::string& path) { counts_[path]; }

std::string PathTally::table() const {
    std::string text = "lossless  not lossless  path\n";
    for (const auto& [path, counts] : counts_) {
        std::string line = std::to_string(counts.lossless);
        line.resize(10, ' ');
        line += std::to_string(counts.lossy);
        line.resize(24, ' ');
        text += line + path + "\n";
    }
    return text;
}

std::vector<std::string> PathTally::oneSided() const {
    std::vector<std::string> paths;
    for (const auto& [path, counts] : counts_)
        // Paths of one verdict only are named for it.
        if ((counts.lossless == 0 || counts.lossy == 0) && path.find("finds a full row") == std::string::npos &&
            path.find("so not lossless") == std::string::npos)
            paths.push_back(path);
    return paths;
}

std::optional<std::string> disagreement(const Input& input, PathTally* tally) {
    std::istringstream in(input);
    std::ostringstream out;
    const RunResult result = copyAndJudge(in, out, *verdictJudge());
    std::optional<std::string> problem;
    if (result != RunResult::kComplete) {
        problem = "the run did not complete\n";
    } else {
        const Design design = support::designOf(input);
        const PlainChase answer = chaseAsWritten(design);
        const Tableau& chased = answer.tableau;
        const bool plain = answer.lossless;
        const Problem numbers = buildProblem(design);
        std::string verdicts;
        bool differs = false;
        for (const Way& way : kWays) {
            StepLog steps;
            Probes probes;
            Tuning tuning = way.tuning;
            tuning.probes = &probes;
            const ChaseRun run = decide(numbers, tuning, way.checkHooks ? &steps : nullptr);
            differs = differs || run.lossless() != plain;
            verdicts += std::string("; ") + way.name + ": " + verdictName(run.lossless());
            if (tally) tallyRun(*tally, way.name, run, probes);
            if (!problem && way.checkHooks && run.lossless() == plain)
                if (const auto hook = hookProblem(run, steps, chased))
                    problem = std::string(way.name) + ": " + *hook + "\n";
            if (!problem && run.lossless() && run.fullRow() >= 0) {
                const auto& row = chased.rows[static_cast<std::size_t>(
                    numbers.component[static_cast<std::size_t>(run.fullRow())])];
                if (std::any_of(row.begin(), row.end(), [](Symbol s) { return s != kDistinguished; }))
                    problem = std::string(way.name) + ": the row it found full is not full in the chased tableau\n";
            }
        }
        // The first run of lossless-explain logs quietly: it must run as a
        // run without the log does, and where it is to prove the verdict
        // from its log, the log must reach the full row.
        for (const ClosureFirst closure : {ClosureFirst::kChosen, ClosureFirst::kAlways}) {
            if (problem) break;
            Tuning tuning;
            tuning.agreementBound = false;
            tuning.closure = closure;  // always: the closures with linked columns and without, on every input
            const ChaseRun bare = decide(numbers, tuning);
            StepLog quiet;
            quiet.quietly(8 * numbers.size() + (1u << 20));
            const ChaseRun logged = decide(numbers, tuning, &quiet);
            if (logged.lossless() != bare.lossless() || logged.decidedBy() != bare.decidedBy() ||
                logged.fullRow() != bare.fullRow())
                problem = std::string("a quiet log changes the run\n");
            else if (logged.lossless() && logged.decision().logged &&
                     (logged.decidedBy() == Stage::kQuickClosure || logged.decidedBy() == Stage::kFixpoint))
                if (const auto hook = hookProblem(logged, quiet, chased))
                    problem = "the quiet log: " + *hook + "\n";
        }
        const std::string written = out.str();
        const std::string expectedTail = std::string("\n") + (plain ? kLossless : kNotLossless);
        if (differs) {
            problem = "chase as written: " + verdictName(plain) + verdicts + "\n";
        } else if (!problem && (written.size() < expectedTail.size() ||
                                written.compare(written.size() - expectedTail.size(), expectedTail.size(),
                                                expectedTail) != 0)) {
            problem = "the output file does not end with the verdict\n";
        }
        // The certificate of lossless-explain, put to the checker that trusts
        // no engine.
        if (!problem) {
            const std::string report = support::reportOf(input);
            problem = reportProblem(input, report, plainPreservation(design));
            if (!problem && tally) {
                std::set<std::string> kinds;
                for (const std::string& line : reportedPreservation(report)) {
                    const std::size_t how = line.find(": ");
                    if (line.compare(0, 5, "lost ") == 0) kinds.insert("lost");
                    else if (line.compare(0, 5, "kept ") == 0) kinds.insert(line.substr(how + 2, line.find(' ', how + 2) - how - 2));
                }
                for (const std::string& kind : kinds) tally->add("preservation: " + kind, plain);
            }
        }
    }
    if (problem) *problem += pasteable(input);
    return problem;
}

// A preservation result as the report's lines, up to their free text.
std::vector<std::string> linesOf(const Preservation& preservation, const std::vector<std::string>& attributes) {
    std::vector<std::string> lines = {preservation.everyKept ? "preservation: every dependency is preserved"
                                                             : "preservation: not every dependency is preserved"};
    for (std::size_t r = 0; r < preservation.kinds.size(); ++r) {
        const std::string record = "F" + std::to_string(r + 1);
        std::string items;
        const char* separator = "";
        for (const Index* item = preservation.begin(r); item != preservation.end(r); ++item) {
            items += separator;
            separator = ", ";
            items += preservation.kinds[r] == Preservation::Kind::kLost ? attributes[static_cast<std::size_t>(*item)]
                                                                        : "R" + std::to_string(*item + 1);
        }
        switch (preservation.kinds[r]) {
            case Preservation::Kind::kTrivial: lines.push_back("kept " + record + ": trivially"); break;
            case Preservation::Kind::kInComponent: lines.push_back("kept " + record + ": in " + items); break;
            case Preservation::Kind::kVia: lines.push_back("kept " + record + ": via " + items); break;
            case Preservation::Kind::kLost: lines.push_back("lost " + record + ": agree on " + items); break;
        }
    }
    return lines;
}

std::optional<std::string> preservationDisagreement(const Input& input) {
    std::optional<std::string> problem;
    {
        const Design design = support::designOf(input);
        const std::vector<std::string> expected = plainPreservation(design);
        problem = reportProblem(input, support::reportOf(input), expected);
        if (!problem) {
            // Tables of a few sets, started afresh again and again, and
            // used for every component, closures for one component stopped
            // as soon as it has every column, every column's components
            // woken one by one, no closure started from a base, and those
            // of components of three columns or more read off their marks:
            // the same answers.
            PreservationLimits tight;
            tight.base = false;
            tight.small = false;
            tight.wide = 2;
            tight.tableItems = 64;
            tight.closureSlack = 0;
            tight.holders = PreservationLimits::Holders::kEachCandidate;
            tight.wakes = PreservationLimits::Wakes::kEachComponent;
            if (linesOf(testPreservation(buildProblem(design), tight), design.attributes()) != expected)
                problem = std::string("preservation with the tables kept small differs from Ullman's test as written\n");
            // Every dependency's holder found by the bits of its rarest
            // column's components, however few they are, and the
            // components of every other column woken as bits, of the
            // others one by one, in one run; with the base and the small
            // components' bytes, beside tables of a few sets, closures
            // stopped at once and components of three columns or more read
            // off the marks.
            PreservationLimits filed;
            filed.holders = PreservationLimits::Holders::kBits;
            filed.wakes = PreservationLimits::Wakes::kAlternate;
            filed.tableItems = 64;
            filed.closureSlack = 0;
            filed.wide = 2;
            if (!problem && linesOf(testPreservation(buildProblem(design), filed), design.attributes()) != expected)
                problem = std::string("preservation with holders found by bits differs from Ullman's test as written\n");
        }
    }
    if (problem) *problem += pasteable(input);
    return problem;
}

Input randomSparseInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t n = 70 + below(60);
    auto attribute = [&](std::size_t i) { return "A" + std::to_string(i % (n + 1)); };
    // Components along a line, some of them twins or a step wider.
    std::vector<std::string> components;
    for (std::size_t i = 0; i < n; ++i) {
        std::string line = attribute(i) + "," + attribute(i + 1);
        if (below(6) == 0) line += "," + attribute(i + 2 + below(3));
        components.push_back(line);
        if (below(20) == 0) components.push_back(line);
    }
    if (below(3) == 0) std::shuffle(components.begin(), components.end(), random);
    const std::size_t dependencies = 5 + below(60);
    std::vector<std::string> lines;
    for (std::size_t d = 0; d < dependencies; ++d) {
        const std::size_t i = below(n);
        switch (below(6)) {
            case 0: lines.push_back(attribute(i) + "->" + attribute(i + 1)); break;
            case 1: lines.push_back(attribute(i + 1) + "->" + attribute(i)); break;
            case 2: lines.push_back(attribute(i) + "->" + attribute(i + 2 + below(4))); break;
            case 3: lines.push_back(attribute(i) + "," + attribute(i + 3) + "->" + attribute(below(n))); break;
            case 4: lines.push_back("->" + attribute(i)); break;
            default: lines.push_back(attribute(i) + "->" + attribute(i + 1) + "," + attribute(i + 4)); break;
        }
        if (below(8) == 0) lines.push_back(lines.back());
    }
    std::shuffle(lines.begin(), lines.end(), random);
    return inputOf(components, lines);
}

void forEachSmallInput(int maxComponents, int maxDependencies,
                       const std::function<bool(const Input&)>& visit) {
    const char* const attributes[] = {"A", "B", "C"};
    std::vector<std::string> components;
    for (int set = 1; set < 8; ++set) {
        std::string line;
        for (int a = 0; a < 3; ++a)
            if (set & (1 << a)) line += std::string(line.empty() ? "" : ",") + attributes[a];
        components.push_back(line);
    }
    std::vector<std::string> dependencies;
    for (std::size_t left = 0; left < components.size(); ++left)
        for (const char* right : attributes) dependencies.push_back(components[left] + "->" + right);
    dependencies.push_back("AB");      // no arrow: every pair agrees, nothing changes
    dependencies.push_back("->C");     // one empty name on the left: every pair agrees
    dependencies.push_back("A->B,C");  // two right columns for one agreement

    // Multisets as non-decreasing index sequences.
    std::function<bool(const std::vector<std::string>&, int, std::size_t, std::vector<std::size_t>&,
                       const std::function<bool(const std::vector<std::size_t>&)>&)>
        multisets = [&](const std::vector<std::string>& pool, int maxSize, std::size_t from,
                        std::vector<std::size_t>& chosen,
                        const std::function<bool(const std::vector<std::size_t>&)>& each) {
            if (!each(chosen)) return false;
            if (static_cast<int>(chosen.size()) == maxSize) return true;
            for (std::size_t i = from; i < pool.size(); ++i) {
                chosen.push_back(i);
                const bool goOn = multisets(pool, maxSize, i, chosen, each);
                chosen.pop_back();
                if (!goOn) return false;
            }
            return true;
        };

    std::vector<std::size_t> chosenComponents;
    multisets(components, maxComponents, 0, chosenComponents, [&](const std::vector<std::size_t>& cs) {
        std::string head;
        for (std::size_t c : cs) head += components[c] + "\n";
        head += "\n";
        std::vector<std::size_t> chosenDependencies;
        return multisets(dependencies, maxDependencies, 0, chosenDependencies,
                         [&](const std::vector<std::size_t>& ds) {
                             std::string input = head;
                             for (std::size_t d : ds) input += dependencies[d] + "\n";
                             return visit(input);
                         });
    });
}

Input randomInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::vector<std::string> names = {
        "A", "B", "C", "D", "E", "", "a", "b", "\xE9", "X", std::string(1, '\0'), "A B", "\r"};
    const std::size_t alphabet = 2 + below(names.size() - 1);
    auto name = [&]() -> const std::string& { return names[below(alphabet)]; };
    auto list = [&](std::size_t maxNames) {
        std::string text;
        const std::size_t count = 1 + below(maxNames);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) text += below(8) == 0 ? " , " : ",";
            text += name();
        }
        return text;
    };
    std::string input;
    const std::size_t components = below(7);
    for (std::size_t i = 0; i < components; ++i) {
        input += list(4);
        if (below(12) == 0) input += ";" + list(3);
        input += below(10) == 0 ? "\t\n" : "\n";
    }
    if (below(10) != 0) input += below(4) == 0 ? " \t\n" : "\n";
    std::vector<std::string> lines;
    const std::size_t dependencies = below(9);
    for (std::size_t i = 0; i < dependencies; ++i) {
        std::string line;
        switch (below(14)) {
            case 0: line = list(3); break;                         // no arrow
            case 1: line = "->" + list(2); break;                  // empty left name
            case 2: line = list(2) + "->"; break;                  // arrow at the end
            case 3: line = list(2) + "->" + list(2) + "->" + list(2); break;
            case 4: line = lines.empty() ? list(2) + "->" + list(1) : lines[below(lines.size())]; break;
            case 5: line = list(2) + "->" + list(1) + ";" + list(2) + "->" + list(1); break;
            case 6: line = ""; break;                              // a skipped separator
            default: line = list(3) + " -> " + list(2); break;
        }
        lines.push_back(line);
        input += line + "\n";
    }
    if (below(5) == 0 && !input.empty()) input.pop_back();  // no final line feed
    // Made on Windows, or by an editor that marks UTF-8: the tool and the
    // checker each read these bytes with a reader of their own.
    if (below(8) == 0) {
        std::string crlf;
        for (const char byte : input) crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
        input = crlf;
    }
    if (below(10) == 0) input = "\xEF\xBB\xBF" + input;
    return input;
}

Input randomLargerInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string input;
    if (below(2) == 0) {
        // A chain A0,A1 A1,A2 ... with dependencies in a random order and
        // direction, some of them missing.
        const std::size_t n = 3 + below(10);
        for (std::size_t i = 0; i < n; ++i)
            input += "A" + std::to_string(i) + ",A" + std::to_string(i + 1) + "\n";
        input += "\n";
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < n; ++i) {
            if (below(6) == 0) continue;
            const std::string a = "A" + std::to_string(i);
            const std::string b = "A" + std::to_string(i + 1);
            lines.push_back(below(3) == 0 ? b + "->" + a : a + "->" + b);
        }
        std::shuffle(lines.begin(), lines.end(), random);
        for (const std::string& line : lines) input += line + "\n";
    } else {
        // Many components over few attributes; some around 64 distinct rows,
        // where the tableau stops fitting the bits of a word.
        const bool aroundAWord = below(4) == 0;
        const std::size_t attributes = aroundAWord ? 8 + below(3) : 3 + below(4);
        const std::size_t components = aroundAWord ? 60 + below(12) : 2 + below(9);
        auto attribute = [&] { return "A" + std::to_string(below(attributes)); };
        for (std::size_t i = 0; i < components; ++i) {
            const std::size_t size = 1 + below(aroundAWord ? 5 : 3);
            std::string line = attribute();
            for (std::size_t j = 1; j < size; ++j) line += "," + attribute();
            input += line + "\n";
        }
        input += "\n";
        const std::size_t dependencies = 1 + below(8);
        for (std::size_t i = 0; i < dependencies; ++i) {
            std::string left = attribute();
            if (below(2) == 0) left += "," + attribute();
            input += left + "->" + attribute() + "\n";
        }
    }
    return input;
}

Input randomWideInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t attributes = 4 + below(9);
    auto attribute = [&] { return "A" + std::to_string(below(attributes)); };
    // A few kinds of component, each repeated many times, so that the
    // distinct rows are fewer than the components but many share a side.
    std::vector<std::string> kinds;
    const std::size_t kindCount = 2 + below(attributes * 3);
    for (std::size_t k = 0; k < kindCount; ++k) {
        std::string line = attribute();
        const std::size_t size = below(attributes / 2 + 1);
        for (std::size_t j = 0; j < size; ++j) line += "," + attribute();
        kinds.push_back(line);
    }
    std::string input;
    const std::size_t components = 100 + below(300);
    for (std::size_t i = 0; i < components; ++i) input += kinds[below(kinds.size())] + "\n";
    input += "\n";
    const std::size_t dependencies = 1 + below(10);
    for (std::size_t i = 0; i < dependencies; ++i) {
        std::string left;
        switch (below(8)) {
            case 0: break;                                    // every row agrees
            case 1: left = "Q," + attribute(); break;          // a name in no component
            case 2: left = attribute() + "," + attribute() + "," + attribute(); break;
            default: left = attribute() + (below(2) ? "," + attribute() : std::string()); break;
        }
        std::string right = attribute();
        if (below(3) == 0) right += "," + attribute();
        if (below(10) == 0) right += ",Q";
        input += left + "->" + right + "\n";
    }
    return input;
}

Input randomSignatureInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::string> pool = {"A", "B", "C", "D", "E", "F", "", "\xE9"};
    std::shuffle(pool.begin(), pool.end(), random);
    const std::string a = pool[0], b = pool[1], c = pool[2], e = pool[3], p = pool[4];
    auto extra = [&](std::size_t i) { return "P" + std::to_string(i); };
    const std::size_t wide = below(8);
    std::vector<std::string> components = {a + "," + c + "," + p, a + "," + b + "," + c, p + "," + b + "," + e};
    for (std::size_t i = 0; i < wide; ++i) components.push_back(a + "," + c + "," + p + "," + extra(i));
    const std::size_t noiseComponents = below(3);
    for (std::size_t i = 0; i < noiseComponents; ++i) components.push_back(pool[below(6)] + "," + pool[below(6)]);
    std::shuffle(components.begin(), components.end(), random);
    std::vector<std::string> dependencies = {a + "->" + e, e + "," + c + "->" + b, p + "," + b + "->" + e};
    // Half the time the left side e,c takes a third column x, which p,b,e
    // holds and p,b gives: the two rows hold "a" there, one shared symbol
    // (a->x), two symbols shared with other rows (c,p->x with c,p,e and
    // a,b->x with a,b,e), or their own, so that their signatures agree on
    // all three columns or on all but x, and the verdict follows.
    if (below(2) == 0) {
        const std::string x = pool[5];
        for (auto& component : components)
            if (component == p + "," + b + "," + e) component += "," + x;
        dependencies[1] = e + "," + c + "," + x + "->" + b;
        dependencies[2] += "," + x;
        switch (below(4)) {
            case 0:
                for (auto& component : components)
                    if (component == a + "," + c + "," + p || component == a + "," + b + "," + c) component += "," + x;
                break;
            case 1: dependencies.push_back(a + "->" + x); break;
            case 2:
                components.push_back(c + "," + p + "," + e);
                components.push_back(a + "," + b + "," + e);
                dependencies.push_back(c + "," + p + "->" + x);
                dependencies.push_back(a + "," + b + "->" + x);
                break;
            default: break;
        }
    }
    if (below(4) == 0) dependencies.erase(dependencies.begin() + static_cast<std::ptrdiff_t>(below(3)));
    if (wide) {
        std::string line = "->";
        for (std::size_t i = 0; i < wide; ++i) line += (i ? "," : "") + extra(i);
        dependencies.push_back(line);
    }
    const std::size_t noiseDependencies = below(3);
    for (std::size_t i = 0; i < noiseDependencies; ++i)
        dependencies.push_back(pool[below(6)] + "," + pool[below(6)] + "->" + pool[below(6)]);
    std::shuffle(dependencies.begin(), dependencies.end(), random);
    return inputOf(components, dependencies);
}

Input randomCycleInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t n = 2 * (below(16) == 0 ? 33 + below(6) : 2 + below(14)) + 1;
    auto column = [&](std::size_t i) { return "A" + std::to_string(i % n); };
    std::vector<std::string> components, dependencies;
    for (std::size_t i = 0; i < n; ++i) {
        components.push_back(column(i) + "," + column(i + 1));
        // A second column on a left side: the graph of one-column left
        // sides loses that edge, unless every row ends with "a" in it.
        dependencies.push_back(column(i) + (below(12) == 0 ? "," + column(below(n)) : std::string()) + "->" +
                               column(i + 2));
    }
    // A column no dependency gives: lossy however the ring ends.
    if (below(2) == 0) components.push_back(column(below(n)) + ",Z");
    if (below(3) == 0) components.push_back(column(below(n)));
    if (below(3) == 0) dependencies.push_back(column(below(n)) + "->" + column(below(n)));
    std::shuffle(components.begin(), components.end(), random);
    std::shuffle(dependencies.begin(), dependencies.end(), random);
    return inputOf(components, dependencies);
}

Input randomSharedInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::string> pool = {"A", "B", "C", "D", "E", "F", "", "\xE9"};
    std::shuffle(pool.begin(), pool.end(), random);
    const std::string a = pool[0], b = pool[1], c = pool[2], d = pool[3], noise = pool[4];
    const std::size_t wide = below(3) == 0 ? 0 : below(12);
    auto extra = [&](std::size_t i) { return "P" + std::to_string(i); };
    std::vector<std::string> components;
    components.push_back(a + "," + c + (wide ? "," + extra(0) : std::string()));
    components.push_back(a + "," + d + (wide > 1 ? "," + extra(1) : std::string()));
    for (std::size_t i = 2; i < wide; ++i) components.push_back(a + "," + (below(2) ? c : d) + "," + extra(i));
    components.push_back(b + "," + c + "," + d);
    // Or a star: one row holding d and X1..Xk, which d->X1..Xk hands to
    // every row holding "a" in d, beside the rows Xi alone. Over 128
    // distinct rows whose sets stay small: a full row found through a shared
    // symbol while every set is still a list. Rare: the chase as written
    // takes long on it.
    const std::size_t star = wide == 0 && below(24) == 0 ? 130 + below(20) : 0;
    auto point = [&](std::size_t i) { return "X" + std::to_string(i); };
    if (star) {
        std::string line = d;
        for (std::size_t i = 0; i < star; ++i) {
            line += "," + point(i);
            components.push_back(point(i));
        }
        components.push_back(line);
    }
    const std::size_t noiseComponents = below(4);
    for (std::size_t i = 0; i < noiseComponents; ++i) components.push_back(pool[below(5)] + "," + pool[below(5)]);
    const std::size_t copies = below(3);
    for (std::size_t i = 0; i < copies; ++i) components.push_back(components[below(components.size())]);
    std::shuffle(components.begin(), components.end(), random);

    std::vector<std::string> dependencies = {a + "->" + b, b + "->" + c, b + "->" + d, c + "," + d + "->" + b};
    if (below(4) == 0) dependencies.erase(dependencies.begin() + static_cast<std::ptrdiff_t>(below(4)));
    // A dependency on b's left side that names c and d again: the pair of
    // rows b makes one symbol is equated in them once.
    if (below(2) == 0) dependencies.push_back(b + "->" + c + "," + d);
    if (wide) {
        std::string line = "->";
        for (std::size_t i = 0; i < wide; ++i) line += (i ? "," : "") + extra(i);
        dependencies.push_back(line);
    }
    if (star) {
        std::string line = d + "->";
        for (std::size_t i = 0; i < star; ++i) line += (i ? "," : "") + point(i);
        dependencies.push_back(line);
    }
    const std::size_t noiseDependencies = below(3);
    for (std::size_t i = 0; i < noiseDependencies; ++i)
        dependencies.push_back(pool[below(5)] + "->" + (below(2) ? noise : pool[below(5)]));
    std::shuffle(dependencies.begin(), dependencies.end(), random);

    return inputOf(components, dependencies);
}

}  // namespace differential
