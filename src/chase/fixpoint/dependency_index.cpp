#include "chase/fixpoint/dependency_index.h"

#include "problem/column_order.h"

#include <algorithm>

namespace {

// Per dependency, the first dependency (itself or an earlier one) with the
// same left side, and with right also the same right side; -1 for those
// skip marks. A flat table of the first of each, hashed on the sides:
// linear in their sizes.
std::vector<Index> firstOfSame(const Problem& problem, bool right, const std::vector<std::uint8_t>* skip) {
    const std::size_t dependencies = problem.dependencies();
    std::vector<Index> first(dependencies, -1);
    std::size_t size = 64;
    while (size < 2 * dependencies) size *= 2;
    std::vector<Index> slots(size, -1);
    auto same = [&](const Lists& side, std::size_t a, std::size_t b) {
        return std::equal(side.begin(a), side.end(a), side.begin(b), side.end(b));
    };
    for (std::size_t d = 0; d < dependencies; ++d) {
        if (skip && (*skip)[d]) continue;
        std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            hash = (hash ^ static_cast<std::uint32_t>(*x)) * 0xBF58476D1CE4E5B9ULL;
        if (right) {
            hash = (hash ^ 0xFFFFFFFFULL) * 0x94D049BB133111EBULL;  // where the left side ends
            for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y)
                hash = (hash ^ static_cast<std::uint32_t>(*y)) * 0xBF58476D1CE4E5B9ULL;
        }
        hash ^= hash >> 31;
        for (std::size_t i = static_cast<std::size_t>(hash) & (size - 1);; i = (i + 1) & (size - 1)) {
            if (slots[i] < 0) {
                slots[i] = static_cast<Index>(d);
                first[d] = static_cast<Index>(d);
                break;
            }
            const auto other = static_cast<std::size_t>(slots[i]);
            if (same(problem.left, other, d) && (!right || same(problem.right, other, d))) {
                first[d] = static_cast<Index>(other);
                break;
            }
        }
    }
    return first;
}

// Per dependency, 1 when an earlier one has the same left and the same right
// side.
std::vector<std::uint8_t> markRepeats(const Problem& problem) {
    const std::vector<Index> first = firstOfSame(problem, true, nullptr);
    std::vector<std::uint8_t> repeats(first.size(), 0);
    for (std::size_t d = 0; d < first.size(); ++d) repeats[d] = first[d] != static_cast<Index>(d);
    return repeats;
}

// Per dependency, the first dependency with the same left side (itself for
// the first), or -1 for a repeat.
std::vector<Index> firstOfLeftSides(const Problem& problem, const std::vector<std::uint8_t>& repeats) {
    return firstOfSame(problem, false, &repeats);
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
