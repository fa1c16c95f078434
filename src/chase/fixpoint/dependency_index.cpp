#include "chase/fixpoint/dependency_index.h"

#include "problem/column_order.h"
#include "problem/same_sides.h"

#include <algorithm>

namespace {

// Per dependency, the first dependency (itself or an earlier one) with the
// same left side, and with kBoth also the same right side; -1 for those
// skip marks.
std::vector<Index> firstOfSame(const Problem& problem, Sides sides, const std::vector<std::uint8_t>* skip) {
    const std::size_t dependencies = problem.dependencies();
    std::vector<Index> first(dependencies, -1);
    SameSides groups(problem, dependencies, sides);
    for (std::size_t d = 0; d < dependencies; ++d)
        if (!skip || !(*skip)[d]) first[d] = groups.firsts()[static_cast<std::size_t>(groups.groupOf(d))];
    return first;
}

// Per dependency, 1 when an earlier one has the same left and the same right
// side.
std::vector<std::uint8_t> markRepeats(const Problem& problem) {
    const std::vector<Index> first = firstOfSame(problem, Sides::kBoth, nullptr);
    std::vector<std::uint8_t> repeats(first.size(), 0);
    for (std::size_t d = 0; d < first.size(); ++d) repeats[d] = first[d] != static_cast<Index>(d);
    return repeats;
}

// Per dependency, the first dependency with the same left side (itself for
// the first), or -1 for a repeat.
std::vector<Index> firstOfLeftSides(const Problem& problem, const std::vector<std::uint8_t>& repeats) {
    return firstOfSame(problem, Sides::kLeft, &repeats);
}

}  // namespace

DependencyIndex::DependencyIndex(const Problem& problem, const Lists& byLeft, const Lists& byRight,
                                 Probes* probes)
    : byLeft_(byLeft), byRight_(byRight), probes_(probes), repeats_(markRepeats(problem)),
      rank_(columnRanks(problem, byLeft)) {
    const std::size_t columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    for (std::size_t d = 0; d < dependencies; ++d)
        if (repeats_[d]) LOSSLESS_PROBE(probes_, repeatsLeftOut);
    {
        const std::vector<Index> first = firstOfLeftSides(problem, repeats_);
        sameLeft_ = groupInto(dependencies, [&](auto&& put) {
            for (std::size_t d = 0; d < dependencies; ++d)
                if (first[d] >= 0)
                    for (std::size_t u = problem.right.start[d]; u < problem.right.start[d + 1]; ++u)
                        put(static_cast<std::size_t>(first[d]), static_cast<Index>(u));
        });
        unitDependency_.resize(problem.right.items.size());
        for (std::size_t d = 0; d < dependencies; ++d) {
            for (std::size_t u = problem.right.start[d]; u < problem.right.start[d + 1]; ++u)
                unitDependency_[u] = static_cast<Index>(d);
            if (first[d] >= 0 && first[d] != static_cast<Index>(d)) {
                follower_.resize(dependencies, 0);
                follower_[d] = 1;
            }
        }
    }
    // Left columns name the first dependency of each left side, right
    // columns each dependency.
    auto split = [&](const Lists& by, Lists& into, bool oneColumn, bool firsts) {
        for (std::size_t c = 0; c < columns; ++c) {
            for (const Index* d = by.begin(c); d != by.end(c); ++d) {
                const auto dependency = static_cast<std::size_t>(*d);
                if (repeats_[dependency] || (firsts && isFollower(dependency))) continue;
                if ((problem.left.length(dependency) == 1) == oneColumn) into.items.push_back(*d);
            }
            into.close();
        }
    };
    split(byLeft, oneLeft_, true, true);
    split(byLeft, manyLeft_, false, true);
    // The dependencies first, each then turned into its unit of the column.
    split(byRight, unitsOnRight_, false, false);
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t i = unitsOnRight_.start[c]; i < unitsOnRight_.start[c + 1]; ++i) {
            const auto dependency = static_cast<std::size_t>(unitsOnRight_.items[i]);
            const Index* at = std::lower_bound(problem.right.begin(dependency), problem.right.end(dependency),
                                               static_cast<Index>(c));
            unitsOnRight_.items[i] = static_cast<Index>(at - problem.right.items.data());
        }
    }
    passesOn_.assign(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) passesOn_[c] = byLeft.length(c) > 0 || unitsOnRight_.length(c) > 0;
}
