// The closure of a set of columns under the dependencies, by Beeri and
// Bernstein's counting: each dependency counts the columns of its left side
// reached, and fires when it has them all. The one closure of the tool:
// the superkey test, the closure over pairs of rows, the counterexample
// without a superkey and the preservation test all take theirs here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "problem/problem.h"

// The columns some right side names. A closure holds no other column but
// its set's, so one that holds all of these and its set's can gain no more;
// and a superkey holds every column that none names.
class RightColumns {
public:
    explicit RightColumns(const Problem& problem);
    bool named(Index column) const { return named_[static_cast<std::size_t>(column)] != 0; }
    std::size_t count() const { return count_; }
    // How many of the distinct columns [begin, end) no right side names: a
    // superkey's set holds all of them.
    std::size_t unnamedIn(const Index* begin, const Index* end) const {
        std::size_t unnamed = 0;
        for (const Index* c = begin; c != end; ++c) unnamed += named_[static_cast<std::size_t>(*c)] == 0;
        return unnamed;
    }
    // The most a closure of the distinct columns [begin, end) can hold.
    std::size_t closureBound(const Index* begin, const Index* end) const { return count_ + unnamedIn(begin, end); }

private:
    std::vector<std::uint8_t> named_;
    std::size_t count_ = 0;
};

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

