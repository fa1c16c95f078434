#include "chase/distinguished_closure.h"

ClosureResult closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                          std::vector<ChaseStep>* steps) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    const std::size_t stepsBefore = steps ? steps->size() : 0;
    // Unit u of dependency d is its t-th right column: u = right.start[d] + t.
    // Its witness is the row that made it active, or -1 while it is not.
    const std::size_t units = problem.right.items.size();
    std::vector<Index> witness(units, -1);
    std::vector<Index> emptyLeft;
    for (std::size_t d = 0; d < dependencies; ++d)
        if (problem.left.length(d) == 0) emptyLeft.push_back(static_cast<Index>(d));
    if (!emptyLeft.empty()) {
        // Every column has a row holding "a" in it from the marking.
        std::vector<Index> firstRowWith(columns, -1);
        for (std::size_t r = problem.rows.size(); r-- > 0;)
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                firstRowWith[static_cast<std::size_t>(*c)] = static_cast<Index>(r);
        for (const Index d : emptyLeft)
            for (std::size_t unit = problem.right.start[static_cast<std::size_t>(d)];
                 unit < problem.right.start[static_cast<std::size_t>(d) + 1]; ++unit)
                witness[unit] = firstRowWith[static_cast<std::size_t>(problem.right.items[unit])];
    }

    std::vector<std::uint8_t> inRow(columns, 0);
    std::vector<Index> touchedColumns;
    std::vector<Index> counter(dependencies, 0);
    std::vector<Index> touchedDependencies;
    // Inactive units waiting for their column to turn up in the row, as
    // lists threaded through the units: a unit waits in one list at a time.
    std::vector<Index> waitingHead(columns, -1);
    std::vector<Index> waitingNext(units, -1);
    std::vector<Index> waitingColumns;
    std::vector<Index> queue;
    std::vector<ChaseStep> rowSteps;
    std::uint64_t work = 0;

    bool activated = true;
    while (activated) {
        activated = false;
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            const auto row = static_cast<Index>(r);
            std::size_t size = 0;
            bool isWitness = false;
            // The row's steps up to the last unit it made active: what later
            // rows lean on. What it gains after that no other row needs.
            std::size_t witnessSteps = 0;
            auto add = [&](Index c, Index d, Index by) {
                auto& slot = inRow[static_cast<std::size_t>(c)];
                if (slot) return;
                slot = 1;
                touchedColumns.push_back(c);
                queue.push_back(c);
                ++size;
                // A row that is its own witness got y in an earlier pass, whose
                // steps were kept.
                if (steps && d >= 0 && by != row) rowSteps.push_back(ChaseStep{d, by, row, c});
                Index& head = waitingHead[static_cast<std::size_t>(c)];
                for (Index unit = head; unit >= 0; unit = waitingNext[static_cast<std::size_t>(unit)]) {
                    if (witness[static_cast<std::size_t>(unit)] < 0) {
                        witness[static_cast<std::size_t>(unit)] = row;
                        activated = isWitness = true;
                        witnessSteps = rowSteps.size();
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
                        activated = isWitness = true;
                        witnessSteps = rowSteps.size();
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
                for (const Index* d = byLeft.begin(c); d != byLeft.end(c); ++d) {
                    const auto dependency = static_cast<std::size_t>(*d);
                    Index& count = counter[dependency];
                    if (count == 0) touchedDependencies.push_back(*d);
                    if (static_cast<std::size_t>(++count) == problem.left.length(dependency))
                        leftComplete(dependency);
                }
                work += byLeft.length(c) + 1;
            }
            // A witness's steps stay, as far as its units need them: later
            // rows' steps lean on its cells.
            if (steps && (isWitness || size == columns))
                steps->insert(steps->end(), rowSteps.begin(),
                              rowSteps.begin() + static_cast<std::ptrdiff_t>(size == columns ? rowSteps.size() : witnessSteps));
            rowSteps.clear();
            if (size == columns) return ClosureResult{Outcome::kFullRowFound, row};

            for (const Index c : touchedColumns) inRow[static_cast<std::size_t>(c)] = 0;
            touchedColumns.clear();
            for (const Index d : touchedDependencies) counter[static_cast<std::size_t>(d)] = 0;
            touchedDependencies.clear();
            for (const Index c : waitingColumns) waitingHead[static_cast<std::size_t>(c)] = -1;
            waitingColumns.clear();
            queue.clear();
            if (work > budget) {
                if (steps) steps->resize(stepsBefore);
                return ClosureResult{Outcome::kOverBudget, -1};
            }
        }
    }
    if (steps) steps->resize(stepsBefore);
    return ClosureResult{Outcome::kUndecided, -1};
}
