/*
 * Computes what a set of columns determines under the problem's dependencies. Columns reached form
 * a queue in reached_; taking one counts it off the left sides that name it, and a left side with
 * nothing left to count fires, which reaches its right side and so lengthens the queue. close and
 * closeToward drive that loop through run, while begin and beginFromBase leave the calls of reach,
 * giveEmptyLeftSides and take to the caller. Successive closures share the counts, marks and
 * queue, so each goes through start, which undoes what the last one left.
 */
#include "problem/attribute_closure.h"

#include <algorithm>
#include <limits>
#include <new>

RightColumns::RightColumns(const Problem& problem) : named_(static_cast<std::size_t>(problem.columns), 0) {
    for (const Index y : problem.right.items) {
        std::uint8_t& named = named_[static_cast<std::size_t>(y)];
        // Added before the mark is set, so a column that several right sides name counts once:
        // items 4, 4, 7 give 2.
        count_ += named == 0;
        named = 1;
    }
}

AttributeClosure::AttributeClosure(const Problem& problem, const Lists& byLeft, Layout layout)
    : problem_(problem),
      byLeft_(byLeft),
      shortLeftSides_(layout == Layout::kShortLeftSides),
      in_(static_cast<std::size_t>(problem.columns), 0),
      onRight_(problem),
      counts_(problem.dependencies()),
      reached_(new Index[static_cast<std::size_t>(problem.columns)]) {
    for (std::size_t d = 0; d < problem.dependencies(); ++d) {
        const auto length = static_cast<Index>(problem.left.length(d));
        // Complemented, so that a negative value means not counted yet and still carries the
        // length: 3 is kept as -4, and ~-4 is 3 again.
        counts_[d] = ~length;
        if (length == 0) emptyLeft_.push_back(static_cast<Index>(d));
    }
}

void AttributeClosure::start(bool fromBase, const Index* wantBegin, const Index* wantEnd) {
    // Has to run before reachedCount_ drops to zero, which would lose the list of columns to
    // clear.
    for (std::size_t i = 0; i < reachedCount_; ++i) in_[static_cast<std::size_t>(reached_[i])] = 0;
    reachedCount_ = 0;
    wantedCount_ = static_cast<std::size_t>(wantEnd - wantBegin);
    wantedHeld_ = 0;
    if (wantedCount_ > 0) {
        if (wanted_.empty()) wanted_.assign(in_.size(), 0);
        if (++wantMark_ == 0) {  // the marks wrapped: start them afresh
            std::fill(wanted_.begin(), wanted_.end(), 0);
            // Zero is the value of a column never wanted, so the marks restart at 1.
            wantMark_ = 1;
        }
        for (const Index* c = wantBegin; c != wantEnd; ++c) {
            wanted_[static_cast<std::size_t>(*c)] = wantMark_;
            // reach returns early on a column of the base, so the wanted columns it holds are
            // counted here.
            if (fromBase && baseMark_[static_cast<std::size_t>(*c)] != 0) ++wantedHeld_;
        }
    }
    fired_.clear();
    keepFired_ = false;
    work_ = 0;
    metBase_ = false;
    fromBase_ = fromBase;
    // What the last closure counted, back to where a count begins: as many
    // as it counted, which it paid for.
    for (const Index d : touched_) {
        const auto dependency = static_cast<std::size_t>(d);
        counts_[dependency] = ~static_cast<Index>(problem_.left.length(dependency));
    }
    touched_.clear();
}

void AttributeClosure::begin(const Index* wantBegin, const Index* wantEnd) { start(false, wantBegin, wantEnd); }

void AttributeClosure::beginFromBase(const Index* wantBegin, const Index* wantEnd) {
    start(true, wantBegin, wantEnd);
}

Index AttributeClosure::missingOf(std::size_t d) const {
    const Index count = counts_[d];
    if (count >= 0) return count;
    return fromBase_ ? baseMissing_[d] : ~count;
}

void AttributeClosure::fire(std::size_t d) {
    if (keepFired_) fired_.push_back(static_cast<Index>(d));
    // reach ignores a column already held, so firing a dependency twice adds work but no column.
    for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) reach(*y);
    work_ += problem_.right.length(d);
}

void AttributeClosure::giveEmptyLeftSides() {
    for (const Index d : emptyLeft_) fire(static_cast<std::size_t>(d));
}

void AttributeClosure::take(Index column) {
    const auto c = static_cast<std::size_t>(column);
    // Read once: firing reaches columns, which the compiler cannot tell
    // apart from the counts.
    const Index* baseMissing = fromBase_ ? baseMissing_.data() : nullptr;
    Index* counts = counts_.data();
    auto counted = [&](std::size_t dependency) {
        Index& count = counts[dependency];
        // First meeting in this closure: a left side of three columns goes from -4 to 3 and then
        // to 2 below, and fires at the third column taken. Listing it in touched_ lets start
        // restore the -4.
        if (count < 0) {
            count = baseMissing ? baseMissing[dependency] : ~count;
            touched_.push_back(static_cast<Index>(dependency));
        }
        // A dependency the base fired counts below zero here and is met
        // again as one not counted yet: it never fires twice.
        if (--count == 0) fire(dependency);
    };
    if (!shortLeftSides_) {
        for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c); ++d) counted(static_cast<std::size_t>(*d));
        work_ += byLeft_.length(c) + 1;
        return;
    }
    const Index* item = byLeft_.begin(c);
    const Index* end = byLeft_.end(c);
    // A column on no left side has no section marks either, and the loops below would step past
    // its end looking for them.
    if (item == end) return;
    auto give = [&](Index gives) {
        if (gives >= 0) reach(gives);
        else fire(static_cast<std::size_t>(~gives));
    };
    for (; item != end && *item != kSection; ++item) give(*item);
    // Pairs of the other column and what it gives. If the other is not held yet, nothing is lost:
    // its own list holds the mirrored pair, read when it is taken.
    for (++item; item < end && *item != kSection; item += 2)
        if (holds(item[0])) give(item[1]);
    for (++item; item < end; ++item) counted(static_cast<std::size_t>(*item));
}

Lists AttributeClosure::shortLeftSidesOf(const Problem& problem) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    // ~d of the last dependency an Index holds would be kSection.
    if (dependencies >= static_cast<std::size_t>(std::numeric_limits<Index>::max())) throw std::bad_alloc();
    std::vector<std::uint8_t> named(columns, 0);
    for (const Index x : problem.left.items) named[static_cast<std::size_t>(x)] = 1;
    auto gives = [&](std::size_t d) {
        return problem.right.length(d) == 1 ? problem.right.begin(d)[0] : ~static_cast<Index>(d);
    };
    // The sections rely on each column's items keeping the order they are put in. Column 3 with
    // {3} giving 8, dependency 5 from {3, 4} to two columns and dependency 7 from {3, 4, 6} gets
    // 8, kSection, 4, -6, kSection, 7.
    return groupInto(columns, [&](auto&& put) {
        auto sections = [&]() {
            for (std::size_t c = 0; c < columns; ++c)
                if (named[c]) put(c, kSection);
        };
        for (std::size_t d = 0; d < dependencies; ++d)
            if (problem.left.length(d) == 1) put(static_cast<std::size_t>(problem.left.begin(d)[0]), gives(d));
        sections();
        for (std::size_t d = 0; d < dependencies; ++d) {
            if (problem.left.length(d) != 2) continue;
            const Index* x = problem.left.begin(d);
            for (int i = 0; i < 2; ++i) {
                put(static_cast<std::size_t>(x[i]), x[1 - i]);
                put(static_cast<std::size_t>(x[i]), gives(d));
            }
        }
        sections();
        for (std::size_t d = 0; d < dependencies; ++d) {
            if (problem.left.length(d) < 3) continue;
            for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
                put(static_cast<std::size_t>(*x), static_cast<Index>(d));
        }
    });
}

// Closures begun from the base do not take its columns again, so the counts saved here must
// already include them.
void AttributeClosure::keepAsBase(const std::vector<Index>& part) {
    const auto columns = static_cast<std::size_t>(problem_.columns);
    baseMark_.assign(columns, 0);
    baseMissing_.resize(counts_.size());
    for (std::size_t d = 0; d < counts_.size(); ++d) baseMissing_[d] = missingOf(d);
    baseColumns_.assign(reached_.get(), reached_.get() + reachedCount_);
    for (const Index c : baseColumns_) baseMark_[static_cast<std::size_t>(c)] = kInBase;
    // Marked last, so that a column of the part ends as kInPart rather than kInBase.
    for (const Index c : part) baseMark_[static_cast<std::size_t>(c)] = kInPart;
}

void AttributeClosure::absorbBase() {
    if (!fromBase_) return;
    for (const Index c : baseColumns_) {
        in_[static_cast<std::size_t>(c)] = 1;
        reached_[reachedCount_++] = c;
    }
    // The base's columns now stand in reached_, and size would count them twice if this stayed
    // set.
    fromBase_ = false;
}

bool AttributeClosure::close(const Index* begin, const Index* end, std::uint64_t limit) {
    start(false, nullptr, nullptr);
    keepFired_ = true;
    // No wanted column is ever held here, so SIZE_MAX keeps that stop from applying.
    return run(begin, end, SIZE_MAX, limit);
}

bool AttributeClosure::closeToward(const Index* begin, const Index* end, const Index* wantBegin,
                                   const Index* wantEnd, std::uint64_t limit) {
    start(false, wantBegin, wantEnd);
    keepFired_ = true;
    const bool finished = run(begin, end, wantedCount_, limit);
    work_ += static_cast<std::uint64_t>(wantEnd - wantBegin);
    return finished;
}

bool AttributeClosure::run(const Index* begin, const Index* end, std::size_t want, std::uint64_t limit) {
    // With right sides naming columns 2 and 3, the set {0, 2} can grow to three columns at most:
    // those two and 0.
    const std::size_t most = onRight_.closureBound(begin, end);
    for (const Index* c = begin; c != end; ++c) reach(*c);
    giveEmptyLeftSides();
    // reached_ doubles as the queue: the columns after next are still to be read.
    for (std::size_t next = 0; next < reachedCount_; ++next) {
        if (reachedCount_ == most || wantedHeld_ == want) return true;
        // Tested between columns, so work may pass the limit by what one take costs; a closure
        // already at its goal still returns true.
        if (work_ > limit) return false;
        take(reached_[next]);
    }
    return true;
}
