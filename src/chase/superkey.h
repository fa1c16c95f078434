// Which components are superkeys: the closure of their attributes under the
// dependencies (Beeri and Bernstein's counting closure, linear in the
// dependencies it reads) is every attribute. A chase step gives a row "a"
// only where the dependencies imply it from the row's component, so only a
// superkey's row can end full: when no component is one, the decomposition
// is not lossless, and no fixpoint is needed to say so. Then each row with
// "a" on its component's closure and its own symbol elsewhere is a
// counterexample: two such rows agree only on "a" cells, on a left side
// inside both closures, so on its right side too, which the closures hold.
//
// An attribute that no right side names is in a closure only when the set
// holds it, so a superkey holds all of them: a row that lacks one needs no
// closure.
#pragma once

#include <cstdint>
#include <vector>

#include "chase/problem.h"

// Closures of column sets of one problem, one after another, each costing
// the dependencies it fires and the left-side entries of the columns it
// reaches. Its scratch is sized once; each closure resets what it touched.
class AttributeClosure {
public:
    AttributeClosure(const Problem& problem, const Lists& byLeft);

    // The closure of columns [begin, end) (distinct columns), stopping once it
    // holds every column it can (every column, or its set's and every column
    // a right side names: a design whose key columns no dependency gives
    // would otherwise take each closure through every dependency its
    // columns reach) or its work passes limit; true when it got to its end
    // either way. columns() then holds what it reached, in the order it
    // did; work() what it cost.
    bool close(const Index* begin, const Index* end, std::uint64_t limit = UINT64_MAX);
    // The same, stopping as well once it holds every column of [wantBegin,
    // wantEnd) (distinct columns): what a caller asks of the closure may be
    // a few columns, where the whole closure reaches far.
    bool closeToward(const Index* begin, const Index* end, const Index* wantBegin, const Index* wantEnd,
                     std::uint64_t limit = UINT64_MAX);
    // The dependencies the last closure fired, in the order it fired them:
    // applied in that order to two rows that agree on the closed set, they
    // make the rows agree on every column it reached.
    const std::vector<Index>& fired() const { return fired_; }
    const std::vector<Index>& columns() const { return reached_; }
    bool full() const { return reached_.size() == static_cast<std::size_t>(problem_.columns); }
    bool holds(Index column) const { return in_[static_cast<std::size_t>(column)] != 0; }
    std::uint64_t work() const { return work_; }
    const RightColumns& rightColumns() const { return onRight_; }

private:
    void reset();
    bool run(const Index* begin, const Index* end, std::uint64_t limit);

    const Problem& problem_;
    const Lists& byLeft_;
    std::vector<Index> emptyLeft_;        // dependencies whose left side names no column
    std::vector<std::uint8_t> in_;        // per column, whether it is reached
    const RightColumns onRight_;
    std::vector<Index> counter_;          // per dependency, its left columns reached
    std::vector<Index> touched_;          // dependencies whose counter is not 0
    std::vector<Index> reached_;
    std::vector<Index> fired_;
    std::vector<std::uint8_t> wanted_;    // per column, whether closeToward waits for it
    std::size_t missing_ = SIZE_MAX;      // wanted columns not reached yet
    std::uint64_t work_ = 0;
};

enum class SuperkeyOutcome {
    kFound,       // superkeyRows holds the superkeys among the rows looked at
    kNone,        // no row is a superkey: not lossless
    kOverBudget,  // the closures took more than their budget; rows found so far are kept
};

struct SuperkeyResult {
    SuperkeyOutcome outcome = SuperkeyOutcome::kNone;
    std::vector<Index> superkeyRows;  // in increasing order
};

// Looks for superkeys among the rows, in order, until their closures have cost
// budget; stops at the first `wanted` superkeys found.
SuperkeyResult findSuperkeyRows(const Problem& problem, const Lists& byLeft, std::uint64_t budget,
                                std::size_t wanted);
