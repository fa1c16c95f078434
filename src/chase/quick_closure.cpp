#include "chase/quick_closure.h"

#include <algorithm>

#include "chase/row_set.h"

namespace {

// Gives each inactive unit (d, y) the lowest row whose component holds all
// of d's left side and y, when there is one; returns the work done, which
// stops soon after budget. All rows at once: the rows holding "a" in each
// column as a row set, intersected over each left side (word-parallel where
// they are dense, as a key's column is).
std::uint64_t witnessFromMarking(const Problem& problem, std::uint64_t budget, std::vector<Index>& witness) {
    const RowSpace space = RowSpace::of(static_cast<Index>(problem.rows.size()), RowSetShape::kChosen);
    std::vector<RowSet> marked(static_cast<std::size_t>(problem.columns));
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
            marked[static_cast<std::size_t>(*c)].pushBack(static_cast<Index>(r), space);
    std::uint64_t work = problem.rows.items.size();
    // A word of bits is a fraction of a step of the closure, which reaches
    // into memory at random.
    auto cost = [&](const RowSet& a, const RowSet& b) -> std::uint64_t {
        if (a.dense() && b.dense()) return space.words / 8 + 1;
        if (a.dense()) return static_cast<std::uint64_t>(b.size()) + 1;
        if (b.dense()) return static_cast<std::uint64_t>(a.size()) + 1;
        return static_cast<std::uint64_t>(a.size()) + static_cast<std::uint64_t>(b.size()) + 1;
    };
    // The first common row is looked up row by row from the smaller list,
    // each a search of the other: a hub's long list against a leaf's short
    // one costs the short one.
    auto firstCommonCost = [&](const RowSet& a, const RowSet& b) -> std::uint64_t {
        if (a.dense() || b.dense()) return cost(a, b);
        const auto small = static_cast<std::uint64_t>(std::min(a.size(), b.size()));
        const auto large = static_cast<std::uint64_t>(std::max(a.size(), b.size()));
        std::uint64_t depth = 1;
        while ((std::uint64_t{1} << depth) <= large) ++depth;
        return small * depth + 1;
    };
    RowSet intersection[2];
    for (std::size_t d = 0; d < problem.dependencies() && work <= budget; ++d) {
        // A left side that names no column is every row's (no group): its
        // units are active from the start, witnessed by the first row marked
        // in their column.
        const RowSet* group = nullptr;
        const Index* x = problem.left.begin(d);
        const Index* end = problem.left.end(d);
        if (x != end) {
            group = &marked[static_cast<std::size_t>(*x)];
            for (++x; x != end && !group->empty(); ++x) {
                RowSet& into = group == &intersection[0] ? intersection[1] : intersection[0];
                const RowSet& other = marked[static_cast<std::size_t>(*x)];
                // Bits left in into from an earlier dependency are cleared first.
                work += cost(*group, other) + (into.dense() ? space.words / 8 : 0);
                RowSet::intersect(*group, other, into, space);
                group = &into;
            }
            if (group->empty()) continue;
        }
        for (std::size_t unit = problem.right.start[d]; unit < problem.right.start[d + 1]; ++unit) {
            if (witness[unit] >= 0) continue;
            const RowSet& target = marked[static_cast<std::size_t>(problem.right.items[unit])];
            work += group ? firstCommonCost(*group, target) : 1;
            witness[unit] = group ? RowSet::firstCommon(*group, target) : target.first();
        }
    }
    return work;
}

}  // namespace

ClosureResult closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                          StepLog* steps, const std::vector<Index>& firstRows,
                                          const LinkedColumns* linked) {
    if (steps) linked = nullptr;  // its cells come from no step of the log
    if (linked && linked->empty()) linked = nullptr;
    bool linkedUsed = false;
    // Per group of linked columns, whether the row being closed has taken it.
    std::vector<std::uint8_t> groupTaken(linked ? linked->groups.size() : 0, 0);
    std::vector<Index> groupsTaken;
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    const std::size_t stepsBefore = steps ? steps->size() : 0;
    if (steps) steps->cut();
    // Unit u of dependency d is its t-th right column: u = right.start[d] + t.
    // Its witness is the row that made it active, or -1 while it is not.
    const std::size_t units = problem.right.items.size();
    std::vector<Index> witness(units, -1);
    // The dependency of each unit, for the step log.
    std::vector<std::size_t> unitDependency(steps ? units : 0);
    for (std::size_t d = 0; steps && d < dependencies; ++d)
        for (std::size_t unit = problem.right.start[d]; unit < problem.right.start[d + 1]; ++unit) unitDependency[unit] = d;
    std::vector<Index> emptyLeft;
    for (std::size_t d = 0; d < dependencies; ++d)
        if (problem.left.length(d) == 0) emptyLeft.push_back(static_cast<Index>(d));

    std::vector<std::uint8_t> inRow(columns, 0);
    std::vector<Index> touchedColumns;
    // The counts of a row's closure, kept here rather than in the one
    // counting closure: a completed left side here gives its right side
    // unit by unit, each only where a witness row holds it, and columns of
    // linked groups join between the counts; AttributeClosure fires whole
    // right sides and knows no rows.
    std::vector<Index> counter(dependencies, 0);
    std::vector<Index> touchedDependencies;
    // Inactive units waiting for their column to turn up in the row, as
    // lists threaded through the units: a unit waits in one list at a time.
    std::vector<Index> waitingHead(columns, -1);
    std::vector<Index> waitingNext(units, -1);
    std::vector<Index> waitingColumns;
    std::vector<Index> queue;
    // A row's steps while it is closed, one a column.
    struct RowStep {
        Index dependency, by, column;
    };
    std::vector<RowStep> rowSteps;
    // Per column of the row, the step of rowSteps that added it, or -1; and
    // per step, whether a unit the row made active needs it.
    std::vector<Index> stepOfColumn(steps ? columns : 0, -1);
    std::vector<std::uint8_t> neededStep;
    std::vector<Index> pending;
    // Per dependency, whether its left side's columns of the row were asked
    // for: every step and unit of one dependency rests on the same cells of
    // the row, and a left side of thousands of columns asked for by each of
    // thousands of steps would cost their product.
    std::vector<std::uint8_t> leftAsked(steps ? dependencies : 0, 0);
    std::vector<std::size_t> leftAskedOf;
    auto askLeft = [&](std::size_t d) {
        if (leftAsked[d]) return;
        leftAsked[d] = 1;
        leftAskedOf.push_back(d);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x) pending.push_back(*x);
    };
    // The steps that give the row "a" in the pending columns, and those they
    // rest on.
    auto neededSteps = [&]() {
        while (!pending.empty()) {
            const Index s = stepOfColumn[static_cast<std::size_t>(pending.back())];
            pending.pop_back();
            if (s < 0 || neededStep[static_cast<std::size_t>(s)]) continue;
            neededStep[static_cast<std::size_t>(s)] = 1;
            askLeft(static_cast<std::size_t>(rowSteps[static_cast<std::size_t>(s)].dependency));
        }
    };
    // What a unit of dependency d in column y needs of the row that makes it active.
    auto needUnit = [&](std::size_t d, Index y) {
        if (!steps) return;
        pending.push_back(y);
        askLeft(d);
        neededSteps();
    };
    std::uint64_t work = 0;
    bool activated = false;

    // Every unit whose witness the marking already holds is active before
    // the first row is closed: otherwise the rows before a unit's witness
    // need another pass for it, and a key's row that comes first (as 3NF
    // synthesis puts it) waits a pass for every row after it. The search has
    // a budget of its own: where it stops short, the units it did not reach
    // are found by the rows that make them active, and a key row is then
    // still closed with the whole budget.
    witnessFromMarking(problem, budget, witness);

    // Closes one row over the active units; true when it is full.
    auto closeRow = [&](Index row) -> bool {
        const auto r = static_cast<std::size_t>(row);
        std::size_t size = 0;
        auto add = [&](Index c, Index d, Index by) {
            auto& slot = inRow[static_cast<std::size_t>(c)];
            if (slot) return;
            slot = 1;
            touchedColumns.push_back(c);
            queue.push_back(c);
            ++size;
            // A row that is its own witness got y in an earlier pass, whose
            // steps were kept.
            if (steps && d >= 0 && by != row) {
                stepOfColumn[static_cast<std::size_t>(c)] = static_cast<Index>(rowSteps.size());
                rowSteps.push_back(RowStep{d, by, c});
                neededStep.push_back(0);
            }
            Index& head = waitingHead[static_cast<std::size_t>(c)];
            for (Index unit = head; unit >= 0; unit = waitingNext[static_cast<std::size_t>(unit)]) {
                if (witness[static_cast<std::size_t>(unit)] < 0) {
                    witness[static_cast<std::size_t>(unit)] = row;
                    activated = true;
                    if (steps) needUnit(unitDependency[static_cast<std::size_t>(unit)], c);
                }
            }
            head = -1;
        };
        auto leftComplete = [&](std::size_t d) {
            for (std::size_t unit = problem.right.start[d]; unit < problem.right.start[d + 1]; ++unit) {
                const Index y = problem.right.items[unit];
                if (witness[unit] >= 0) {
                    add(y, static_cast<Index>(d), witness[unit]);
                } else if (inRow[static_cast<std::size_t>(y)]) {
                    witness[unit] = row;
                    activated = true;
                    needUnit(d, y);
                } else {
                    Index& head = waitingHead[static_cast<std::size_t>(y)];
                    if (head < 0) waitingColumns.push_back(y);
                    waitingNext[unit] = head;
                    head = static_cast<Index>(unit);
                }
            }
            work += problem.right.length(d);
        };

        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c) add(*c, -1, -1);
        for (const Index d : emptyLeft) leftComplete(static_cast<std::size_t>(d));
        while (!queue.empty() && size < columns) {
            const auto c = static_cast<std::size_t>(queue.back());
            queue.pop_back();
            if (linked) {
                const Index group = linked->groupOf[c];
                if (group >= 0 && !groupTaken[static_cast<std::size_t>(group)]) {
                    groupTaken[static_cast<std::size_t>(group)] = 1;
                    groupsTaken.push_back(group);
                    const auto g = static_cast<std::size_t>(group);
                    work += linked->groups.length(g);
                    for (const Index* other = linked->groups.begin(g); other != linked->groups.end(g); ++other) {
                        if (!inRow[static_cast<std::size_t>(*other)]) linkedUsed = true;
                        add(*other, -1, -1);
                    }
                }
            }
            for (const Index* d = byLeft.begin(c); d != byLeft.end(c); ++d) {
                const auto dependency = static_cast<std::size_t>(*d);
                Index& count = counter[dependency];
                if (count == 0) touchedDependencies.push_back(*d);
                if (static_cast<std::size_t>(++count) == problem.left.length(dependency))
                    leftComplete(dependency);
            }
            work += byLeft.length(c) + 1;
        }
        // A full row keeps its steps; a witness the ones its units need,
        // since later rows' steps lean on those cells of it.
        if (steps) {
            for (std::size_t s = 0; s < rowSteps.size(); ++s)
                if (size == columns || neededStep[s])
                    steps->add(rowSteps[s].dependency, rowSteps[s].by, row, rowSteps[s].column);
            for (const Index c : touchedColumns) stepOfColumn[static_cast<std::size_t>(c)] = -1;
        }
        for (const Index g : groupsTaken) groupTaken[static_cast<std::size_t>(g)] = 0;
        groupsTaken.clear();
        rowSteps.clear();
        neededStep.clear();
        for (const std::size_t d : leftAskedOf) leftAsked[d] = 0;
        leftAskedOf.clear();
        if (size == columns) return true;

        for (const Index c : touchedColumns) inRow[static_cast<std::size_t>(c)] = 0;
        touchedColumns.clear();
        for (const Index d : touchedDependencies) counter[static_cast<std::size_t>(d)] = 0;
        touchedDependencies.clear();
        for (const Index c : waitingColumns) waitingHead[static_cast<std::size_t>(c)] = -1;
        waitingColumns.clear();
        queue.clear();
        return false;
    };
    auto overBudget = [&]() {
        if (steps) steps->truncate(stepsBefore);
        return ClosureResult{Outcome::kOverBudget, -1, linkedUsed};
    };

    for (const Index firstRow : firstRows) {
        if (closeRow(firstRow)) return ClosureResult{Outcome::kFullRowFound, firstRow, linkedUsed};
        if (work > budget) return overBudget();
    }
    activated = true;
    while (activated) {
        activated = false;
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            if (closeRow(static_cast<Index>(r)))
                return ClosureResult{Outcome::kFullRowFound, static_cast<Index>(r), linkedUsed};
            if (work > budget) return overBudget();
        }
    }
    if (steps) steps->truncate(stepsBefore);
    return ClosureResult{Outcome::kUndecided, -1, linkedUsed};
}

std::uint64_t defaultClosureBudget(const Problem& problem) {
    // A deep chain takes about one and a half times its size, a left side
    // that names no column once its size.
    return 8 * problem.size() + (1u << 18);
}

Decision closeQuickly(ChaseInput& input, std::uint64_t budget, StepLog* steps) {
    const Problem& problem = input.problem;
    ClosureResult closure = closeOverDistinguishedCells(problem, input.byLeft(), budget, steps, input.firstRows);
    const bool logged = steps && !steps->gaveUp() && closure.outcome == Outcome::kFullRowFound;
    const bool proofLogged = steps && !steps->quiet();
    if (closure.outcome != Outcome::kFullRowFound && input.tuning.linkedColumns && !proofLogged) {
        const LinkedColumns linked = linkedColumns(problem, input.byLeft());
        if (!linked.empty()) {
            const std::uint64_t again = closure.outcome == Outcome::kOverBudget ? budget / 4 : budget;
            closure = closeOverDistinguishedCells(problem, input.byLeft(), again, nullptr, input.firstRows, &linked);
            if (closure.linkedUsed) LOSSLESS_PROBE(input.tuning.probes, closureLinked);
        }
    }
    if (closure.outcome == Outcome::kFullRowFound) return Decision::lossless(closure.fullRow, logged);
    return Decision::undecided(closure.outcome == Outcome::kOverBudget);
}
