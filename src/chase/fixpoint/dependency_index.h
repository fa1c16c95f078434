// Which dependencies the full fixpoint looks at for a change in a column, and
// as what: fixed from the start, made once from the problem and read by
// every other part, so that none of them sorts dependencies out again.
//
// - A dependency the same as an earlier one on both sides is a repeat and is
//   left out: it can change nothing that its first does not, and the
//   fixpoint looks at each change once for each dependency on its column, so
//   thousands of copies of a few would cost thousands of times the work.
// - X -> Y and X -> Z together are X -> YZ, so the dependencies of one left
//   side are looked at as one: their rows grouped and signed once, under the
//   first of them, and each right column (a unit: one dependency's right
//   column, numbered as problem.right.items) equated under its own
//   dependency (ownerOf).
// - A column's left sides are split by whether they are one column
//   (one_column_joins.h) or several (change_logs.h, signatures.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "chase/engine.h"
#include "problem/problem.h"

class DependencyIndex {
public:
    DependencyIndex(const Problem& problem, const Lists& byLeft, const Lists& byRight,
                    Probes* probes);

    const Lists& byLeft() const { return byLeft_; }
    const Lists& byRight() const { return byRight_; }
    bool isRepeat(std::size_t d) const { return repeats_[d] != 0; }
    // Per first dependency of a left side, the units of every dependency
    // with that left side.
    const Lists& sameLeft() const { return sameLeft_; }
    // Per column, the first dependency of each left side naming it, of one
    // column and of several.
    const Lists& oneLeft() const { return oneLeft_; }
    const Lists& manyLeft() const { return manyLeft_; }
    // Per column, the units of it on right sides whose left side is not one
    // column, in the order of their dependencies: handed over once, to the
    // part that keeps which of them are still waiting (spreading.h).
    Lists takeUnitsOnRight() { return std::move(unitsOnRight_); }
    // Whether the column's gains of "a" are passed on at all: it is on a left
    // side, or on such a right side.
    bool passesOn(Index column) const { return passesOn_[static_cast<std::size_t>(column)] != 0; }
    // Each column's place in the order of the dependencies between columns.
    const std::vector<Index>& rank() const { return rank_; }
    Index dependencyOf(std::size_t unit) const { return unitDependency_[unit]; }
    // The dependency of unit u, met through its left side's first.
    Index ownerOf(std::size_t u) {
        const Index d = unitDependency_[u];
        if (isFollower(static_cast<std::size_t>(d))) LOSSLESS_PROBE(probes_, leftSidesShared);
        return d;
    }

private:
    bool isFollower(std::size_t d) const { return !follower_.empty() && follower_[d]; }

    const Lists& byLeft_;
    const Lists& byRight_;
    Probes* probes_;
    std::vector<std::uint8_t> repeats_;
    Lists sameLeft_;
    // Per unit, its dependency; per dependency, 1 when it is not the first of
    // its left side (empty while none is).
    std::vector<Index> unitDependency_;
    std::vector<std::uint8_t> follower_;
    Lists oneLeft_;
    Lists manyLeft_;
    Lists unitsOnRight_;
    std::vector<std::uint8_t> passesOn_;
    std::vector<Index> rank_;
};
