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
// takes. Its scratch is sized once; each closure starts afresh by a mark of
// its own, and resets what it touched.
class AttributeClosure {
public:
    AttributeClosure(const Problem& problem, const Lists& byLeft);

    // -- Whole closures -------------------------------------------------------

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

    // -- A closure step by step, for a caller that decides how far it goes ----

    // Starts a closure that holds nothing (begin) or what the base held,
    // with its dependencies' counts as the base left them (beginFromBase),
    // wanting the columns [wantBegin, wantEnd) (distinct columns): wanted()
    // counts those it holds.
    void begin(const Index* wantBegin = nullptr, const Index* wantEnd = nullptr);
    void beginFromBase(const Index* wantBegin = nullptr, const Index* wantEnd = nullptr);
    // The closure holds column, which is queued in columns() to be taken.
    void reach(Index column);
    // What the dependencies whose left side names no column give.
    void giveEmptyLeftSides();
    // Column, which the closure holds, counts off the left sides that name
    // it; each that it completes fires, and the closure reaches its right
    // side. Each column is taken once at most.
    void take(Index column);
    // The closure taken so far becomes the base, which later closures may
    // begin from; part, the columns each of whose closures holds all of it:
    // a closure begun afresh that reaches one of them could have begun from
    // the base (metBase).
    void keepAsBase(const std::vector<Index>& part);
    bool hasBase() const { return !baseColumns_.empty(); }
    bool metBase() const { return metBase_; }
    // The base's columns appended to columns(), as a closure begun afresh
    // would hold them; the closure takes no column after it.
    void absorbBase();

    // -- What the last closure holds ------------------------------------------

    // The dependencies the closure fired, in the order it fired them:
    // applied in that order to two rows that agree on the closed set, they
    // make the rows agree on every column it reached.
    const std::vector<Index>& fired() const { return fired_; }
    // What it reached, in the order it did; begun from the base, without the
    // base's columns.
    const std::vector<Index>& columns() const { return reached_; }
    // How many columns it holds, the base's included.
    std::size_t size() const { return reached_.size() + (fromBase_ ? baseColumns_.size() : 0); }
    bool full() const { return size() == static_cast<std::size_t>(problem_.columns); }
    bool holds(Index column) const {
        const auto c = static_cast<std::size_t>(column);
        return in_[c] != 0 || (fromBase_ && !baseMark_.empty() && baseMark_[c] != 0);
    }
    // How many of the wanted columns it holds.
    std::size_t wanted() const { return wantedHeld_; }
    std::uint64_t work() const { return work_; }
    const RightColumns& rightColumns() const { return onRight_; }
    const Lists& byLeft() const { return byLeft_; }

private:
    void start(bool fromBase, const Index* wantBegin, const Index* wantEnd);
    // Reaches [begin, end) and takes the queue, until it holds want wanted
    // columns, or all it can, or its work passes limit.
    bool run(const Index* begin, const Index* end, std::size_t want, std::uint64_t limit);
    void fire(std::size_t dependency);
    // Dependency d's count of left columns taken, made for this closure at
    // its first use.
    Index& countOf(std::size_t d);

    const Problem& problem_;
    const Lists& byLeft_;
    std::vector<Index> emptyLeft_;        // dependencies whose left side names no column
    std::vector<std::uint8_t> in_;        // per column, whether the closure reached it
    const RightColumns onRight_;
    // Per dependency, its left columns taken, valid for the closure that
    // made it (closure_).
    struct Count {
        std::uint32_t closure = 0;
        Index taken = 0;
    };
    std::vector<Count> counts_;
    std::uint32_t closure_ = 0;
    std::vector<Index> reached_;
    std::vector<Index> fired_;
    std::vector<std::uint8_t> wanted_;    // per column, whether the closure waits for it
    std::vector<Index> wantedColumns_;
    std::size_t wantedHeld_ = 0;
    std::uint64_t work_ = 0;
    // The base: per column whether it holds it (kInBase) or it is of the
    // part (kInPart); per dependency its count; its columns.
    static constexpr std::uint8_t kInBase = 1;
    static constexpr std::uint8_t kInPart = 2;
    std::vector<std::uint8_t> baseMark_;
    std::vector<Index> baseCounts_;
    std::vector<Index> baseColumns_;
    bool fromBase_ = false;
    bool metBase_ = false;
};
