/*
 * Closes the rows' attribute sets in turn, within a work budget, to settle the lossless-join test
 * early or narrow it down. A scan that finds no superkey gives a lossy decision, whose tableau
 * works out its cells on demand; found rows or a spent budget give an undecided one that carries
 * the rows. That tableau keeps a reference to the problem, which must therefore outlive it.
 */
#include "chase/superkey.h"

#include <algorithm>
#include <memory>

#include "problem/attribute_closure.h"

namespace {

// Without a superkey: each row with "a" on its component's closure and its
// own symbol elsewhere, the closure made again for each row asked for.
class ClosedRowsTableau : public ChasedTableau {
public:
    ClosedRowsTableau(const Problem& problem, const Lists& byLeft) : problem_(problem), closure_(problem, byLeft) {}

    Index symbolOf(Index row, Index column) const override { return closureOf(row).holds(column) ? 0 : 1 + row; }

    void rowSymbols(Index first, Index count, Index* cells) const override {
        const auto columns = static_cast<std::size_t>(problem_.columns);
        for (Index row = first; row < first + count; ++row, cells += columns) {
            std::fill(cells, cells + columns, 1 + row);
            for (const Index c : closureOf(row).columns()) cells[c] = 0;
        }
    }

private:
    // Returns the one shared closure, so asking for another row overwrites what an earlier call
    // returned. closed_ starts at -1, which matches no row, so the first call always closes.
    const AttributeClosure& closureOf(Index row) const {
        if (closed_ != row) {
            const auto r = static_cast<std::size_t>(row);
            closure_.close(problem_.rows.begin(r), problem_.rows.end(r));
            closed_ = row;
        }
        return closure_;
    }

    const Problem& problem_;
    // A cache of the last row asked for: reading the tableau changes nothing.
    mutable AttributeClosure closure_;
    mutable Index closed_ = -1;
};

}  // namespace

std::uint64_t defaultSuperkeyBudget(const Problem& problem) { return 4 * problem.size() + (1u << 18); }

Decision findSuperkeys(ChaseInput& input, std::uint64_t budget, StepLog*) {
    SuperkeyResult superkeys = findSuperkeyRows(input.problem, input.byLeft(), budget, kSuperkeysWanted);
    if (superkeys.outcome == SuperkeyOutcome::kNone)
        return Decision::lossy(std::make_unique<ClosedRowsTableau>(input.problem, input.byLeft()));
    return Decision::undecided(superkeys.outcome == SuperkeyOutcome::kOverBudget, std::move(superkeys.superkeyRows));
}

SuperkeyResult findSuperkeyRows(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                std::size_t wanted) {
    SuperkeyResult result;
    AttributeClosure closure(problem, byLeft);
    // The columns no right side names: every superkey holds them all.
    const RightColumns& onRight = closure.rightColumns();
    // With 5 columns, 3 of them named on the right, sources is 2: a row with fewer than 2 unnamed
    // columns is passed over.
    const std::size_t sources = static_cast<std::size_t>(problem.columns) - onRight.count();
    std::uint64_t work = 0;
    for (std::size_t r = 0; r < problem.rows.size(); ++r) {
        work += problem.rows.length(r) + 1;
        if (onRight.unnamedIn(problem.rows.begin(r), problem.rows.end(r)) < sources) continue;
        // Rows passed over add to work but cannot end the scan. Checked before the subtraction
        // below, which would otherwise wrap round, being unsigned.
        if (work > budget) {
            result.outcome = SuperkeyOutcome::kOverBudget;
            return result;
        }
        const bool finished = closure.close(problem.rows.begin(r), problem.rows.end(r), budget - work);
        work += closure.work();
        // An unfinished closure leaves its row unsettled, so the outcome must not stay kNone,
        // which findSuperkeys takes as proof of a lossy join.
        if (!finished) {
            result.outcome = SuperkeyOutcome::kOverBudget;
            return result;
        }
        if (closure.full()) {
            result.superkeyRows.push_back(static_cast<Index>(r));
            result.outcome = SuperkeyOutcome::kFound;
            if (result.superkeyRows.size() >= wanted) return result;
        }
    }
    return result;
}
