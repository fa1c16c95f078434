#include "chase/pipeline.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "chase/agreement_bound.h"
#include "chase/fixpoint/fixpoint.h"
#include "chase/marking.h"
#include "chase/pair_closure.h"
#include "chase/quick_closure.h"
#include "chase/superkey.h"

namespace {

bool quickClosureRuns(const ChaseInput& input) {
    const ClosureFirst closure = input.tuning.closure;
    return closure == ClosureFirst::kAlways ||
           (closure == ClosureFirst::kChosen && input.problem.rows.size() > kClosureAboveRows);
}

struct StageEntry {
    Stage stage;
    Engine engine;
    bool (*runs)(const ChaseInput& input);
    std::uint64_t (*budget)(const ChaseInput& input);
};

std::uint64_t noBudget(const ChaseInput&) { return UINT64_MAX; }

constexpr StageEntry kStages[] = {
    {Stage::kMarking, decideByMarking, [](const ChaseInput&) { return true; }, noBudget},
    {Stage::kSuperkeys, findSuperkeys, [](const ChaseInput& input) { return input.tuning.superkeys; },
     [](const ChaseInput& input) { return defaultSuperkeyBudget(input.problem); }},
    {Stage::kQuickClosure, closeQuickly, quickClosureRuns,
     [](const ChaseInput& input) {
         return input.tuning.closureBudget ? input.tuning.closureBudget : defaultClosureBudget(input.problem);
     }},
    {Stage::kAgreementBound, boundAgreement, [](const ChaseInput& input) { return input.tuning.agreementBound; },
     [](const ChaseInput& input) { return defaultAgreementBudget(input.problem); }},
    // After the quick closure only: on fewer rows the fixpoint is as cheap.
    {Stage::kRowPairs, closeOverPairs,
     [](const ChaseInput& input) { return input.tuning.rowPairs && quickClosureRuns(input); },
     [](const ChaseInput& input) {
         return input.tuning.rowPairsBudget ? input.tuning.rowPairsBudget : defaultPairClosureBudget(input.problem);
     }},
    {Stage::kFixpoint, reachFixpoint, [](const ChaseInput& input) { return input.tuning.fixpoint; }, noBudget},
};
static_assert(sizeof(kStages) / sizeof(kStages[0]) == kStageCount, "a stage without its entry");

}  // namespace

ChaseRun::ChaseRun(const Problem& problem, const Tuning& tuning)
    : input_(std::make_unique<ChaseInput>(problem, tuning)) {}

ChaseRun decide(const Problem& problem, const Tuning& tuning, StepLog* steps) {
    ChaseRun run(problem, tuning);
    ChaseInput& input = *run.input_;
    if (steps) steps->useRightSides(problem.right);
    if (tuning.closureFirstRow >= 0) input.firstRows.push_back(tuning.closureFirstRow);
    for (const StageEntry& entry : kStages) {
        if (!entry.runs(input)) continue;
        Decision decision = entry.engine(input, entry.budget(input), steps);
        StageOutcome& outcome = run.outcomes_[static_cast<std::size_t>(entry.stage)];
        if (decision.decided()) {
            outcome = StageOutcome::kDecided;
            run.decision_ = std::move(decision);
            run.decidedBy_ = entry.stage;
            return run;
        }
        outcome = decision.overBudget ? StageOutcome::kOverBudget : StageOutcome::kUndecided;
        for (const Index row : decision.leads)
            if (row != tuning.closureFirstRow) input.firstRows.push_back(row);
    }
    return run;
}

ProvenDecision decideWithProof(const Problem& problem, std::optional<std::uint64_t> boundCellsBudget) {
    // Where the quick closure finds the full row, as it does for the
    // designs 3NF synthesis makes, or the full fixpoint does, this run's log
    // is the proof: a second run would chase again.
    const std::size_t quietLimit = 8 * problem.size() + (1u << 20);
    auto firstLog = std::make_shared<StepLog>();
    firstLog->quietly(quietLimit);
    Tuning first;
    ChaseRun firstRun = decide(problem, first, firstLog.get());
    // Where the agreement bound parts the rows, its tableau is the
    // counterexample: the chased tableau of a chain that skips a component
    // holds a quadratic number of shared symbols, which the full fixpoint
    // takes far more time and memory to make. Its "a" cells are kept once to
    // choose the rows, and the rows' cells made once; where keeping them
    // would pass their budget, the fixpoint makes the chased tableau
    // instead.
    if (firstRun.decidedBy() == Stage::kAgreementBound &&
        !firstRun.tableau().prepareForRows(boundCellsBudget ? *boundCellsBudget
                                                            : defaultBoundCellsBudget(problem))) {
        firstRun = ChaseRun(problem, first);  // the two runs' states are not held at once
        first.agreementBound = false;
        firstLog = std::make_shared<StepLog>();
        firstLog->quietly(quietLimit);
        firstRun = decide(problem, first, firstLog.get());
    }
    if (!firstRun.lossless()) return ProvenDecision{std::move(firstRun), nullptr};
    const Index fullRow = firstRun.fullRow();
    if (fullRow < 0 ||
        problem.rows.length(static_cast<std::size_t>(fullRow)) == static_cast<std::size_t>(problem.columns))
        return ProvenDecision{std::move(firstRun), nullptr};  // no steps to find: no columns, or a full component

    const Stage stage = firstRun.decidedBy();
    if (stage == Stage::kQuickClosure && firstRun.decision().logged)
        return ProvenDecision{std::move(firstRun), std::move(firstLog)};
    // A second run logs the steps: the quick closure over "a" cells again,
    // closing first the row the first run found full, which keeps only the
    // steps of witnesses and of the full row, where the full fixpoint logs
    // every cell it gives "a" in bulk (a fan of a key's consequences). Then,
    // when it gives up, the closure over pairs of rows and the full
    // fixpoint, unless the first run's log of the fixpoint holds the proof
    // already. The closure over pairs of rows logs only here, not into the
    // first run's quiet log: its steps equate shared symbols, which the
    // slice follows through a forest of cells, where a quick closure just
    // past its budget gives steps of "a" cells alone.
    const bool fixpointLogged = stage == Stage::kFixpoint && firstRun.decision().logged;
    if (!fixpointLogged) {
        firstLog.reset();
        firstRun = ChaseRun(problem, first);  // the two runs' states are not held at once
    }
    Tuning again;
    // When the closure found the full row before, it finds it again: let it,
    // with room to spare. When it gave up before, it gets a million steps
    // of work more, which a closure just past its
    // budget needs; a multiple of the budget would mostly be spent before
    // the full fixpoint takes over all the same.
    const std::uint64_t budget = defaultClosureBudget(problem);
    again.closureBudget = (stage == Stage::kQuickClosure ? 4 * budget : budget) + (std::uint64_t{1} << 20);
    again.closureFirstRow = fullRow;
    again.agreementBound = false;  // it never decides a lossless run
    again.fixpoint = !fixpointLogged;
    again.rowPairs = !fixpointLogged;  // it found no row before the fixpoint did
    auto log = std::make_shared<StepLog>();
    ChaseRun second = decide(problem, again, log.get());
    // Only a closure that gave up again: the first run's log is the proof.
    if (!second.lossless()) return ProvenDecision{std::move(firstRun), std::move(firstLog)};
    return ProvenDecision{std::move(second), std::move(log)};
}
