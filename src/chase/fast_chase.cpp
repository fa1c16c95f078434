#include "chase/fast_chase.h"

#include <algorithm>

#include "chase/agreement_bound.h"
#include "chase/distinguished_closure.h"
#include "chase/pair_closure.h"
#include "chase/fixpoint/fixpoint.h"
#include "chase/superkey.h"
#include "state/globals.h"

struct FastChaseRun::Input {
    Problem problem;
    Lists byLeft;
    Lists byRight;
    // No superkey: the counterexample's rows are the closures of their
    // components, made again for each row asked for.
    std::unique_ptr<AttributeClosure> closure;
    Index closed = -1;  // the row closure holds
    // Rows apart: the counterexample is the bound's tableau.
    std::unique_ptr<AgreementBound> bound;

    const AttributeClosure& closureOf(Index row) {
        if (closed != row) {
            const auto r = static_cast<std::size_t>(row);
            closure->close(problem.rows.begin(r), problem.rows.end(r));
            closed = row;
        }
        return *closure;
    }
};

FastChaseRun::FastChaseRun() : input_(std::make_unique<Input>()) {}
FastChaseRun::FastChaseRun(FastChaseRun&&) noexcept = default;
FastChaseRun& FastChaseRun::operator=(FastChaseRun&&) noexcept = default;
FastChaseRun::~FastChaseRun() = default;

const Problem& FastChaseRun::problem() const { return input_->problem; }

Index FastChaseRun::symbolOf(Index row, Index column) const {
    if (partitions_) return partitions_->symbolOf(row, column);
    if (input_->bound) return input_->bound->symbolOf(row, column);
    if (input_->closure) return input_->closureOf(row).holds(column) ? 0 : 1 + row;
    // Nothing changed the marked tableau.
    const Lists& rows = input_->problem.rows;
    const auto r = static_cast<std::size_t>(row);
    return std::binary_search(rows.begin(r), rows.end(r), column) ? 0 : 1 + row;
}

void FastChaseRun::rowSymbols(Index first, Index count, Index* cells) const {
    if (partitions_) {
        partitions_->rowSymbols(first, count, cells);
        return;
    }
    if (input_->bound) {
        input_->bound->rowSymbols(first, count, cells);
        return;
    }
    const Lists& rows = input_->problem.rows;
    const auto columns = static_cast<std::size_t>(input_->problem.columns);
    for (Index row = first; row < first + count; ++row, cells += columns) {
        const auto r = static_cast<std::size_t>(row);
        std::fill(cells, cells + columns, 1 + row);
        if (input_->closure) {
            for (const Index c : input_->closureOf(row).columns()) cells[c] = 0;
        } else {
            for (const Index* c = rows.begin(r); c != rows.end(r); ++c) cells[*c] = 0;
        }
    }
}

bool FastChaseRun::keepBoundCells(std::optional<std::uint64_t> budget) {
    return input_->bound &&
           input_->bound->keepDistinguished(budget ? *budget : defaultBoundCellsBudget(input_->problem));
}

void FastChaseRun::distinguishedCells(Index row, Index* cells) const {
    if (input_->bound && input_->bound->keptDistinguished()) {
        input_->bound->distinguishedCells(row, cells);
        return;
    }
    rowSymbols(row, 1, cells);
}

void FastChaseRun::boundCells(const std::vector<Index>& rows, ShownCells& shown) const {
    input_->bound->cellsOfRows(rows, shown);
}

std::uint64_t defaultBoundCellsBudget(const Problem& problem) {
    const std::uint64_t rows = problem.rows.size();
    const std::uint64_t cells = rows * static_cast<std::uint64_t>(problem.columns);
    const std::uint64_t fixpoint = rows * (problem.left.items.size() + problem.right.items.size());
    return 16 * problem.size() + 4 * std::min(cells, fixpoint) + (std::uint64_t{1} << 22);
}

std::uint64_t defaultSuperkeyBudget(const Problem& problem) { return 4 * problem.size() + (1u << 18); }

std::uint64_t defaultPairClosureBudget(const Problem& problem) {
    // A random design lossless through the symbols pairs of rows share
    // takes up to about thirty times its size, most of it in the rows
    // that fill: their closures.
    return 32 * problem.size() + (1u << 20);
}

std::uint64_t defaultAgreementBudget(const Problem& problem) { return problem.size() + (1u << 18); }

std::uint64_t defaultClosureBudget(const Problem& problem) {
    // A deep chain takes about one and a half times its size, a left side
    // that names no column once its size.
    return 8 * problem.size() + (1u << 18);
}

FastChaseRun runFastChase(const FastChaseOptions& options) {
    FastChaseRun run;
    FastChaseRun::Input& input = *run.input_;
    input.problem = buildProblem();
    if (options.releaseRecords) releaseRecords();
    const Problem& problem = input.problem;
    if (problem.columns == 0) {  // the header row has no cells
        run.lossless_ = true;
        return run;
    }
    for (std::size_t r = 0; r < problem.rows.size(); ++r) {
        if (problem.rows.length(r) == static_cast<std::size_t>(problem.columns)) {
            run.lossless_ = true;
            run.fullRow_ = static_cast<Index>(r);
            return run;
        }
    }
    if (problem.rows.size() < 2 || problem.dependencies() == 0) return run;

    input.byLeft = dependenciesByLeftColumn(problem);
    input.byRight = dependenciesByRightColumn(problem);
    StepLog* const logged = options.steps ? options.steps : options.quietSteps;
    if (logged) logged->useRightSides(problem.right);
    if (!options.steps && options.quietSteps) options.quietSteps->limit(8 * problem.size() + (1u << 20));
    // The rows the quick closure closes first: the one a run before found
    // full, then superkeys, the only rows that can end full.
    std::vector<Index> firstRows;
    if (options.closureFirstRow >= 0) firstRows.push_back(options.closureFirstRow);
    if (options.superkeys) {
        const SuperkeyResult superkeys = findSuperkeyRows(problem, input.byLeft,
                                                          defaultSuperkeyBudget(problem), kSuperkeysWanted);
        run.superkeyOutcome_ = superkeys.outcome;
        if (superkeys.outcome == SuperkeyOutcome::kNone) {
            input.closure = std::make_unique<AttributeClosure>(problem, input.byLeft);
            run.path_ = FastChasePath::kNoSuperkey;
            return run;
        }
        for (const Index row : superkeys.superkeyRows)
            if (row != options.closureFirstRow) firstRows.push_back(row);
    }
    const bool closureFirst = options.closure == ClosureFirst::kAlways ||
                              (options.closure == ClosureFirst::kChosen && problem.rows.size() > kClosureAboveRows);
    if (closureFirst) {
        const std::uint64_t budget =
            options.closureBudget ? options.closureBudget : defaultClosureBudget(problem);
        ClosureResult closure = closeOverDistinguishedCells(problem, input.byLeft, budget, logged, firstRows);
        run.closureLogged_ = logged && !logged->gaveUp() && closure.outcome == Outcome::kFullRowFound;
        // Linked columns are found only for a closure that needs them: most
        // rows a closure fills, it fills without them. The closure with them
        // closes the likeliest rows first, which they fill at once where they
        // fill any: after a closure cut off by its budget, it has a quarter
        // of that budget, so as not to cost the whole budget again.
        if (closure.outcome != Outcome::kFullRowFound && options.linkedColumns && !options.steps) {
            const LinkedColumns linked = linkedColumns(problem, input.byLeft);
            if (!linked.empty()) {
                const std::uint64_t again = closure.outcome == Outcome::kOverBudget ? budget / 4 : budget;
                closure = closeOverDistinguishedCells(problem, input.byLeft, again, nullptr, firstRows, &linked);
                run.closureLinked_ = closure.linkedUsed;
            }
        }
        run.closureRan_ = true;
        run.closureOverBudget_ = closure.outcome == Outcome::kOverBudget;
        if (closure.outcome == Outcome::kFullRowFound) {
            run.lossless_ = true;
            run.path_ = FastChasePath::kClosure;
            run.fullRow_ = closure.fullRow;
            return run;
        }
    }
    if (options.agreementBound) {
        auto bound = std::make_unique<AgreementBound>(problem, input.byLeft, input.byRight);
        if (bound->rowsApart(defaultAgreementBudget(problem))) {
            input.bound = std::move(bound);
            run.path_ = FastChasePath::kRowsApart;
            return run;
        }
    }
    if (options.rowPairs && closureFirst) {
        const std::uint64_t budget =
            options.rowPairsBudget ? options.rowPairsBudget : defaultPairClosureBudget(problem);
        // Only a log that is to be the proof: lossless-explain proves a
        // row these closures fill from a second run (certificate.cpp).
        const ClosureResult pairs = closeOverRowPairs(problem, input.byLeft, budget, options.steps, firstRows);
        run.rowPairsRan_ = true;
        if (pairs.outcome == Outcome::kFullRowFound) {
            run.lossless_ = true;
            run.path_ = FastChasePath::kRowPairs;
            run.fullRow_ = pairs.fullRow;
            return run;
        }
    }
    if (!options.fixpoint) return run;
    run.partitions_ =
        std::make_unique<RowPartitions>(problem, input.byLeft, input.byRight, options.rowSets, logged,
                                        options.bulkGainRows, options.signatureSplitRows, options.wholeLogAbove,
                                        options.signatureScanRows);
    run.path_ = FastChasePath::kPartitions;
    run.lossless_ = run.partitions_->findsFullRow();
    run.fullRow_ = run.partitions_->fullRow();
    return run;
}

bool fastChaseIsLossless(const FastChaseOptions& options) { return runFastChase(options).lossless(); }
