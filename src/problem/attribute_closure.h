// The closure of a set of columns under the dependencies, by Beeri and
// Bernstein's counting: each dependency counts the columns of its left side
// reached, and fires when it has them all. The one closure of the tool:
// the superkey test, the closure over pairs of rows, the counterexample
// without a superkey and the preservation test all take theirs here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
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
// takes. Its scratch is sized once; each closure begins by putting back
// what the last one touched.
class AttributeClosure {
public:
    // How the closure reads the dependencies of a column it takes.
    // kByLeft: per column, the dependencies whose left side names it, in
    // increasing order (dependenciesByLeftColumn); a dependency fires once
    // the closure has taken every column of its left side, in the order the
    // counts reach zero: what the engines' budgets and proofs are counted
    // and written by. kShortLeftSides: the layout shortLeftSidesOf makes,
    // for a caller that wants closures, not the order they are taken in
    // (the preservation test): a dependency whose left side is one or two
    // columns then fires as soon as the closure takes one of its columns
    // and holds the other, with no count to make or read. The closure is
    // the same; it gets there sooner, and fires such a dependency once for
    // each of its columns taken.
    enum class Layout { kByLeft, kShortLeftSides };
    AttributeClosure(const Problem& problem, const Lists& byLeft, Layout layout = Layout::kByLeft);

    // Per column named on a left side, what a closure needs when it takes
    // the column, in three sections: what each dependency whose left side
    // is the column alone gives (its right column, or ~d for a dependency
    // d whose right side has several), kSection, for each whose left side is
    // the column and one other the other column and what it gives,
    // kSection, and the dependencies of longer left sides naming it. One
    // list for all three, so a column costs one offset as byLeft's lists
    // would; a closure reaching a dependency among millions then reads one
    // place, not the dependency's sides. Its items are at most twice byLeft's
    // plus two for each column named.
    static Lists shortLeftSidesOf(const Problem& problem);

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
    void reach(Index column) {
        const auto c = static_cast<std::size_t>(column);
        if (!baseMark_.empty() && baseMark_[c] != 0) {
            if (fromBase_) return;  // the base holds it
            if (baseMark_[c] == kInPart) metBase_ = true;
        }
        std::uint8_t& slot = in_[c];
        if (slot) return;
        slot = 1;
        reached_[reachedCount_++] = column;
        if (wantedCount_ > 0) wantedHeld_ += wanted_[c] == wantMark_;
    }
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

    // The dependencies a whole closure fired, in the order it fired them:
    // applied in that order to two rows that agree on the closed set, they
    // make the rows agree on every column it reached. (A closure taken step
    // by step keeps none.)
    const std::vector<Index>& fired() const { return fired_; }
    // What it reached, in the order it did; begun from the base, without the
    // base's columns. A column reached joins the end.
    IndexSpan columns() const { return IndexSpan{reached_.get(), reached_.get() + reachedCount_}; }
    std::size_t columnCount() const { return reachedCount_; }
    Index column(std::size_t i) const { return reached_[i]; }
    // How many columns it holds, the base's included.
    std::size_t size() const { return reachedCount_ + (fromBase_ ? baseColumns_.size() : 0); }
    bool full() const { return size() == static_cast<std::size_t>(problem_.columns); }
    bool holds(Index column) const {
        const auto c = static_cast<std::size_t>(column);
        return in_[c] != 0 || (fromBase_ && !baseMark_.empty() && baseMark_[c] != 0);
    }
    // How many of the wanted columns it holds.
    std::size_t wanted() const { return wantedHeld_; }
    std::uint64_t work() const { return work_; }
    const RightColumns& rightColumns() const { return onRight_; }
    // The dependencies of each column, in the layout given.
    const Lists& byLeft() const { return byLeft_; }

private:
    void start(bool fromBase, const Index* wantBegin, const Index* wantEnd);
    // Reaches [begin, end) and takes the queue, until it holds want wanted
    // columns, or all it can, or its work passes limit.
    bool run(const Index* begin, const Index* end, std::size_t want, std::uint64_t limit);
    void fire(std::size_t dependency);
    // Ends a section of a column's list in shortLeftSidesOf.
    static constexpr Index kSection = std::numeric_limits<Index>::min();
    // Dependency d's count of left columns not taken yet, as the closure
    // holds it.
    Index missingOf(std::size_t d) const;

    const Problem& problem_;
    const Lists& byLeft_;
    std::vector<Index> emptyLeft_;        // dependencies whose left side names no column
    const bool shortLeftSides_;
    // Per column, whether the closure reached it: a closure begins by
    // clearing the last one's columns, which costs what reaching them did.
    std::vector<std::uint8_t> in_;
    const RightColumns onRight_;
    // Per dependency, its left columns not taken yet, for the dependencies
    // this closure has counted (touched_); every other one holds ~length of
    // its left side, which a count begins from. A closure meeting a
    // dependency among millions reads one place, and the counts cost what
    // the dependencies' left sides do, four bytes each.
    std::vector<Index> counts_;
    std::vector<Index> touched_;
    // The columns reached, in the first reachedCount_ places: a column is
    // reached once a closure, so room for every column is all it needs,
    // left unwritten (a closure of a few columns of a million touches a
    // page of it).
    std::unique_ptr<Index[]> reached_;
    std::size_t reachedCount_ = 0;
    std::vector<Index> fired_;
    bool keepFired_ = false;
    // Per column, wantMark_ when the closure wants it: a mark of its own, so
    // that a closure begins without clearing the last one's wants, and
    // every 65,535 closures that want columns the marks start afresh. Made
    // at the first closure that wants any.
    std::vector<std::uint16_t> wanted_;
    std::uint16_t wantMark_ = 0;
    std::size_t wantedCount_ = 0;
    std::size_t wantedHeld_ = 0;
    std::uint64_t work_ = 0;
    // The base: per column whether it holds it (kInBase) or it is of the
    // part (kInPart); per dependency its count; its columns.
    static constexpr std::uint8_t kInBase = 1;
    static constexpr std::uint8_t kInPart = 2;
    std::vector<std::uint8_t> baseMark_;
    std::vector<Index> baseMissing_;
    std::vector<Index> baseColumns_;
    bool fromBase_ = false;
    bool metBase_ = false;
};
