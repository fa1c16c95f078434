#include "chase/distinguished_closure.h"

#include <vector>

Outcome closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft,
                                    std::uint64_t budget) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    // Unit u of dependency d is its t-th right column: u = right.start[d] + t.
    std::vector<std::uint8_t> active(problem.right.items.size(), 0);
    std::vector<Index> emptyLeft;
    for (std::size_t d = 0; d < dependencies; ++d)
        if (problem.left.length(d) == 0) emptyLeft.push_back(static_cast<Index>(d));

    std::vector<std::uint8_t> inRow(columns, 0);
    std::vector<Index> touchedColumns;
    std::vector<Index> counter(dependencies, 0);
    std::vector<Index> touchedDependencies;
    std::vector<std::vector<std::size_t>> waiting(columns);  // inactive units waiting for y
    std::vector<Index> waitingColumns;
    std::vector<Index> queue;
    std::uint64_t work = 0;

    bool activated = true;
    while (activated) {
        activated = false;
        for (std::size_t row = 0; row < problem.rows.size(); ++row) {
            std::size_t size = 0;
            auto add = [&](Index c) {
                auto& slot = inRow[static_cast<std::size_t>(c)];
                if (slot) return;
                slot = 1;
                touchedColumns.push_back(c);
                queue.push_back(c);
                ++size;
                auto& waiters = waiting[static_cast<std::size_t>(c)];
                for (std::size_t unit : waiters) {
                    if (!active[unit]) activated = true;
                    active[unit] = 1;
                }
                waiters.clear();
            };
            auto leftComplete = [&](std::size_t d) {
                for (std::size_t unit = problem.right.start[d]; unit < problem.right.start[d + 1]; ++unit) {
                    const Index y = problem.right.items[unit];
                    if (active[unit]) {
                        add(y);
                    } else if (inRow[static_cast<std::size_t>(y)]) {
                        active[unit] = 1;
                        activated = true;
                    } else {
                        auto& waiters = waiting[static_cast<std::size_t>(y)];
                        if (waiters.empty()) waitingColumns.push_back(y);
                        waiters.push_back(unit);
                    }
                }
                work += problem.right.length(d);
            };

            for (const Index* c = problem.rows.begin(row); c != problem.rows.end(row); ++c) add(*c);
            for (Index d : emptyLeft) leftComplete(static_cast<std::size_t>(d));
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
            if (size == columns) return Outcome::kFullRowFound;

            for (Index c : touchedColumns) inRow[static_cast<std::size_t>(c)] = 0;
            touchedColumns.clear();
            for (Index d : touchedDependencies) counter[static_cast<std::size_t>(d)] = 0;
            touchedDependencies.clear();
            for (Index c : waitingColumns) waiting[static_cast<std::size_t>(c)].clear();
            waitingColumns.clear();
            queue.clear();
            if (work > budget) return Outcome::kUndecided;
        }
    }
    return Outcome::kUndecided;
}
