#include "explain/certificate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>

#include "explain/proof.h"
#include "problem/attribute_closure.h"

namespace {

// A few rows of the final tableau that cover every row's component (hold
// "a" on all of its columns): any rows of a relation that satisfies the
// dependencies satisfy them too, and rows that cover every component still
// join to the row of "a". Greedy, in the order of open (the rows to cover,
// increasing), or backwards: the first row not yet covered is taken, and
// every row whose component it covers is then covered. The scans stop once
// they have read a few times the input; the rows left are then taken as
// they are, each covering its own component.
std::vector<Index> coveringRows(const Problem& problem, const ChasedTableau& tableau, std::vector<Index> open,
                                bool backwards) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    if (backwards) std::reverse(open.begin(), open.end());
    std::vector<Index> taken;
    std::uint64_t work = 0;
    const std::uint64_t budget = 4 * problem.size() + (std::uint64_t{1} << 20);
    std::vector<Index> cells(columns);
    std::size_t next = 0;  // open[next..] are not covered
    while (next < open.size()) {
        const Index row = open[next++];
        taken.push_back(row);
        if (work > budget) continue;
        tableau.distinguishedCells(row, cells.data());
        work += columns;
        std::size_t kept = next;
        for (std::size_t i = next; i < open.size(); ++i) {
            const auto other = static_cast<std::size_t>(open[i]);
            const Index* c = problem.rows.begin(other);
            const Index* end = problem.rows.end(other);
            while (c != end && cells[static_cast<std::size_t>(*c)] == 0) ++c;
            work += static_cast<std::uint64_t>(c - problem.rows.begin(other)) + 1;
            if (c != end) open[kept++] = open[i];
        }
        open.resize(kept);
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

// Rows that grow "a" down a chain cover the rows before them, or the rows
// after them: the fewer of the two covers, tried both ways.
std::vector<Index> fewCoveringRows(const Problem& problem, const ChasedTableau& tableau,
                                   const std::vector<Index>& open) {
    std::vector<Index> forwards = coveringRows(problem, tableau, open, false);
    if (forwards.size() <= 2) return forwards;
    std::vector<Index> backwards = coveringRows(problem, tableau, open, true);
    return backwards.size() < forwards.size() ? backwards : forwards;
}

// Without a superkey, a row of the counterexample may hold "a" on any set
// of columns that the dependencies take no further (a closed set) short of
// every column, and its own symbol elsewhere: two such rows agree only on
// "a" cells, on the meet of two closed sets, which is closed, so on the
// right side of any left side they agree on. A column u that no right side
// names is in a closure only where its set holds it: the closure of
// components that lack u lacks u, so one row holding "a" on it covers every
// one of them (a random design of thousands of components then needs two or
// three rows, not thousands of rows of thousands of cells). For the first
// row not yet covered, the u it lacks that the fewest components hold, and
// the closure of the rows not yet covered that lack it: only those, so that
// each row holds no more than it needs to. Rows that hold every such u, and
// those left once the closures have read a few times the input, are left
// open. Each closure costs the rows not yet covered and what it reads of
// the dependencies.
struct ClosedRows {
    std::vector<Index> rows;                  // increasing
    std::vector<std::vector<Index>> columns;  // each row's "a" columns, increasing
    std::vector<Index> open;                  // the rows none of them covers, increasing
};

ClosedRows closedRows(const Problem& problem) {
    ClosedRows result;
    const std::size_t rows = problem.rows.size();
    const auto columns = static_cast<std::size_t>(problem.columns);
    const Lists byLeft = dependenciesByLeftColumn(problem);
    AttributeClosure closure(problem, byLeft);
    const RightColumns& onRight = closure.rightColumns();
    std::vector<Index> held(columns, 0);  // per column, the rows holding it
    for (const Index c : problem.rows.items) ++held[static_cast<std::size_t>(c)];
    std::vector<Index> sources;  // the columns no right side names, the least held first
    for (Index c = 0; c < problem.columns; ++c)
        if (!onRight.named(c)) sources.push_back(c);
    std::stable_sort(sources.begin(), sources.end(), [&](Index a, Index b) {
        return held[static_cast<std::size_t>(a)] < held[static_cast<std::size_t>(b)];
    });
    std::vector<Index> pending(rows);  // pending[next..]: the rows not yet covered nor left open
    std::iota(pending.begin(), pending.end(), 0);
    std::vector<std::uint8_t> inSet(columns, 0);
    std::vector<Index> set;
    std::uint64_t work = problem.rows.items.size() + columns;
    const std::uint64_t budget = 4 * problem.size() + (std::uint64_t{1} << 20);
    std::size_t next = 0;
    while (next < pending.size()) {
        const auto r = static_cast<std::size_t>(pending[next]);
        Index u = -1;
        if (work <= budget) {
            for (const Index source : sources) {
                ++work;
                if (!std::binary_search(problem.rows.begin(r), problem.rows.end(r), source)) {
                    u = source;
                    break;
                }
            }
        }
        if (u < 0) {
            result.open.push_back(static_cast<Index>(r));
            ++next;
            continue;
        }
        set.clear();
        std::size_t kept = next;
        for (std::size_t i = next; i < pending.size(); ++i) {
            const auto other = static_cast<std::size_t>(pending[i]);
            const Index* begin = problem.rows.begin(other);
            const Index* end = problem.rows.end(other);
            work += problem.rows.length(other) + 1;
            if (std::binary_search(begin, end, u)) {
                pending[kept++] = pending[i];
                continue;
            }
            for (const Index* c = begin; c != end; ++c) {
                std::uint8_t& in = inSet[static_cast<std::size_t>(*c)];
                if (!in) set.push_back(*c);
                in = 1;
            }
        }
        pending.resize(kept);
        for (const Index c : set) inSet[static_cast<std::size_t>(c)] = 0;
        closure.close(set.data(), set.data() + set.size());
        work += closure.work();
        std::vector<Index> gives(closure.columns().begin(), closure.columns().end());
        std::sort(gives.begin(), gives.end());
        result.rows.push_back(static_cast<Index>(r));
        result.columns.push_back(std::move(gives));
    }
    return result;
}

std::vector<Index> allRows(const Problem& problem) {
    std::vector<Index> all(problem.rows.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// The counterexample of a run with no superkey: closed rows where they
// cover components, each left row's own closure for the rest; or the rows'
// own closures alone where they need no more rows (a few components, or a
// chain that each row's closure follows down).
void closedCounterexample(Certificate& certificate) {
    const Problem& problem = certificate.problem();
    const ChasedTableau& tableau = certificate.run->tableau();
    std::vector<Index> own = fewCoveringRows(problem, tableau, allRows(problem));
    ClosedRows closed = closedRows(problem);
    if (closed.rows.empty()) {  // every row left open: the cover of them all is own
        certificate.counterexampleRows = std::move(own);
        return;
    }
    const std::vector<Index> rest =
        closed.open.empty() ? std::vector<Index>() : fewCoveringRows(problem, tableau, closed.open);
    if (own.size() <= closed.rows.size() + rest.size()) {
        certificate.counterexampleRows = std::move(own);
        return;
    }
    std::vector<Index>& rows = certificate.counterexampleRows;
    std::vector<Certificate::Widened>& columns = certificate.counterexampleColumns;
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < closed.rows.size() || b < rest.size()) {
        if (b == rest.size() || (a < closed.rows.size() && closed.rows[a] < rest[b])) {
            rows.push_back(closed.rows[a]);
            columns.push_back({true, std::move(closed.columns[a])});
            ++a;
        } else {
            rows.push_back(rest[b++]);
            columns.push_back({false, {}});
        }
    }
}

}  // namespace

Certificate certify(const Problem& problem, std::optional<std::uint64_t> boundCellsBudget) {
    Certificate certificate;
    ProvenDecision decision = decideWithProof(problem, boundCellsBudget);
    certificate.run = std::make_unique<ChaseRun>(std::move(decision.run));
    certificate.lossless = certificate.run->lossless();
    certificate.fullRow = certificate.run->fullRow();
    if (!certificate.lossless) {
        if (certificate.run->decidedBy() == Stage::kSuperkeys) {
            closedCounterexample(certificate);
        } else {
            certificate.counterexampleRows =
                fewCoveringRows(problem, certificate.run->tableau(), allRows(problem));
            // A tableau made part by part gives the rows' cells at once:
            // only those that are not the row's own symbol, eight bytes
            // each, where the report's text takes two at least.
            certificate.run->tableau().shownCells(certificate.counterexampleRows, certificate.counterexampleCells);
        }
        return certificate;
    }
    if (decision.steps) certificate.proof = sliceProof(problem, std::move(decision.steps), certificate.fullRow);
    return certificate;
}

void Certificate::counterexampleSymbols(std::size_t shown, Index count, Index* cells) const {
    const auto columns = static_cast<std::size_t>(problem().columns);
    if (!counterexampleCells.empty()) {
        for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r)
            counterexampleCells.rowInto(shown + r, 1 + counterexampleRows[shown + r], cells + r * columns, columns);
        return;
    }
    run->tableau().rowSymbols(counterexampleRows[shown], count, cells);
    if (counterexampleColumns.empty()) return;
    for (std::size_t s = shown; s < shown + static_cast<std::size_t>(count); ++s, cells += columns) {
        const Widened& row = counterexampleColumns[s];
        if (!row.widened) continue;
        std::fill(cells, cells + columns, counterexampleRows[s] + 1);
        for (const Index c : row.columns) cells[c] = 0;
    }
}

Index Certificate::counterexampleSymbol(std::size_t shown, Index column) const {
    if (!counterexampleCells.empty())
        return counterexampleCells.at(shown, 1 + counterexampleRows[shown], column);
    const Index row = counterexampleRows[shown];
    if (counterexampleColumns.empty() || !counterexampleColumns[shown].widened)
        return run->tableau().symbolOf(row, column);
    const std::vector<Index>& held = counterexampleColumns[shown].columns;
    return std::binary_search(held.begin(), held.end(), column) ? 0 : row + 1;
}
