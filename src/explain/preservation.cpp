#include "explain/preservation.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

bool holds(const Index* begin, const Index* end, Index column) { return std::binary_search(begin, end, column); }

// Closures of column sets under all the dependencies, by Beeri and
// Bernstein's counting: each dependency counts the left columns still
// missing, and fires when none is; a closure costs the dependencies its
// columns reach, not all of them. Ullman's test meets the same Z ∩ R again
// and again (one key attribute's closure for every component that holds it),
// so closures are kept by their set while they fit in a budget of a few
// times the input, and the table starts afresh when they would not.
class Closures {
public:
    explicit Closures(const Problem& problem)
        : problem_(problem),
          byLeft_(dependenciesByLeftColumn(problem)),
          counterEpoch_(problem.dependencies(), 0),
          counter_(problem.dependencies(), 0),
          columnEpoch_(static_cast<std::size_t>(problem.columns), 0),
          budget_(std::max<std::uint64_t>(std::uint64_t{1} << 20, 2 * problem.size())) {
        for (std::size_t d = 0; d < problem.dependencies(); ++d)
            if (problem.left.length(d) == 0) emptyLeft_.push_back(static_cast<Index>(d));
    }

    // The closure of set (increasing columns), in increasing columns; valid
    // until the next call.
    std::pair<const Index*, const Index*> of(const std::vector<Index>& set) {
        key_.assign(reinterpret_cast<const char*>(set.data()), set.size() * sizeof(Index));
        const auto found = memo_.find(key_);
        if (found != memo_.end()) return range(found->second);
        compute(set);
        if (stored_.size() + closure_.size() > budget_) {
            memo_.clear();
            stored_.clear();
        }
        const Stored where{static_cast<std::uint64_t>(stored_.size()), static_cast<std::uint64_t>(closure_.size())};
        stored_.insert(stored_.end(), closure_.begin(), closure_.end());
        memo_.emplace(key_, where);
        return range(where);
    }

    // The closure of the empty set: what the dependencies whose left side
    // names no column give every set.
    const std::vector<Index>& ofNothing() {
        compute({});
        return closure_;
    }

private:
    struct Stored {
        std::uint64_t at, size;
    };
    std::pair<const Index*, const Index*> range(Stored where) const {
        const Index* begin = stored_.data() + where.at;
        return {begin, begin + where.size};
    }

    void nextEpoch() {
        if (++epoch_ != 0) return;
        std::fill(counterEpoch_.begin(), counterEpoch_.end(), 0);
        std::fill(columnEpoch_.begin(), columnEpoch_.end(), 0);
        epoch_ = 1;
    }

    void reach(Index column) {
        std::uint32_t& seen = columnEpoch_[static_cast<std::size_t>(column)];
        if (seen == epoch_) return;
        seen = epoch_;
        closure_.push_back(column);
    }

    void fire(std::size_t d) {
        for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) reach(*y);
    }

    void compute(const std::vector<Index>& set) {
        nextEpoch();
        closure_.clear();
        for (const Index c : set) reach(c);
        for (const Index d : emptyLeft_) fire(static_cast<std::size_t>(d));
        for (std::size_t i = 0; i < closure_.size(); ++i) {
            const auto c = static_cast<std::size_t>(closure_[i]);
            for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c); ++d) {
                const auto dep = static_cast<std::size_t>(*d);
                if (counterEpoch_[dep] != epoch_) {
                    counterEpoch_[dep] = epoch_;
                    counter_[dep] = static_cast<Index>(problem_.left.length(dep));
                }
                if (--counter_[dep] == 0) fire(dep);
            }
        }
        std::sort(closure_.begin(), closure_.end());
    }

    const Problem& problem_;
    const Lists byLeft_;
    std::vector<Index> emptyLeft_;
    std::vector<std::uint32_t> counterEpoch_;
    std::vector<Index> counter_;
    std::vector<std::uint32_t> columnEpoch_;
    std::uint32_t epoch_ = 0;
    std::vector<Index> closure_;

    std::string key_;
    std::unordered_map<std::string, Stored> memo_;
    std::vector<Index> stored_;
    const std::uint64_t budget_;
};

// Components waiting to be looked at again, taken in the order of a pass
// over all of them that goes round and round: the next one at or after the
// cursor, else the first.
class Waiting {
public:
    explicit Waiting(std::size_t components) : words_((components + 63) / 64, 0) {}

    void add(Index component) {
        const auto c = static_cast<std::size_t>(component);
        std::uint64_t& word = words_[c / 64];
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        if (word & bit) return;
        if (word == 0) touched_.push_back(c / 64);
        word |= bit;
        ++count_;
    }
    void remove(Index component) {
        const auto c = static_cast<std::size_t>(component);
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        if (!(words_[c / 64] & bit)) return;
        words_[c / 64] &= ~bit;
        --count_;
    }
    bool empty() const { return count_ == 0; }

    // Precondition: not empty.
    Index next(std::size_t cursor) const {
        if (Index found = from(cursor); found >= 0) return found;
        return from(0);
    }

    void clear() {
        for (const std::size_t w : touched_) words_[w] = 0;
        touched_.clear();
        count_ = 0;
    }

private:
    Index from(std::size_t cursor) const {
        std::size_t w = cursor / 64;
        if (w >= words_.size()) return -1;
        std::uint64_t word = words_[w] & (~std::uint64_t{0} << (cursor % 64));
        for (;;) {
            if (word != 0) return static_cast<Index>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
            if (++w == words_.size()) return -1;
            word = words_[w];
        }
    }

    std::vector<std::uint64_t> words_;
    std::vector<std::size_t> touched_;  // words that may be nonzero
    std::size_t count_ = 0;
};

class Test {
public:
    explicit Test(const Problem& problem)
        : problem_(problem),
          components_(problem.rowOfComponent.size()),
          closures_(problem),
          inZ_(static_cast<std::size_t>(problem.columns), 0),
          inY_(static_cast<std::size_t>(problem.columns), 0),
          waiting_(problem.rowOfComponent.size()) {
        // For each column, the components that hold it, in input order.
        std::vector<std::uint32_t>& start = byColumn_.start;
        start.assign(static_cast<std::size_t>(problem.columns) + 1, 0);
        for (std::size_t i = 0; i < components_; ++i)
            for (const Index* c = columnsBegin(i); c != columnsEnd(i); ++c) ++start[static_cast<std::size_t>(*c) + 1];
        for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        byColumn_.items.resize(start.back());
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < components_; ++i)
            for (const Index* c = columnsBegin(i); c != columnsEnd(i); ++c)
                byColumn_.items[fill[static_cast<std::size_t>(*c)]++] = static_cast<Index>(i);
        nothing_ = closures_.ofNothing();
    }

    // Dependency d of the problem: the component that holds it whole, or -1.
    Index holder(std::size_t d) {
        both_.clear();
        std::merge(problem_.left.begin(d), problem_.left.end(d), problem_.right.begin(d), problem_.right.end(d),
                   std::back_inserter(both_));
        // The components of its rarest column are the only candidates.
        Index rarest = both_.front();
        for (const Index c : both_)
            if (byColumn_.length(static_cast<std::size_t>(c)) < byColumn_.length(static_cast<std::size_t>(rarest)))
                rarest = c;
        const auto r = static_cast<std::size_t>(rarest);
        for (const Index* i = byColumn_.begin(r); i != byColumn_.end(r); ++i) {
            const auto component = static_cast<std::size_t>(*i);
            const Index* begin = columnsBegin(component);
            const Index* end = columnsEnd(component);
            if (std::all_of(both_.begin(), both_.end(), [&](Index c) { return holds(begin, end, c); })) return *i;
        }
        return -1;
    }

    // Ullman's test for dependency d of the problem, whose right side lies in
    // no one component. Appends to out the components used, or the final Z;
    // true when the dependency is kept.
    //
    // The test as written passes over every component until a pass adds
    // nothing. A component adds something only when Z ∩ R has grown since
    // it was last looked at by what other components added (what it adds
    // itself is its own closure's, which adds nothing more), or, the first
    // time, when Z ∩ R or the closure of nothing meets it. So only those
    // components wait, and they are taken in the order of the passes, which
    // gives the components the passes would have used, in their order.
    bool keeps(std::size_t d, std::vector<Index>& out) {
        nextTest();
        z_.clear();
        missing_ = problem_.right.length(d);
        for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y)
            inY_[static_cast<std::size_t>(*y)] = test_;
        // Z starts as X (no column of which is on the right).
        for (const Index* x = problem_.left.begin(d); x != problem_.left.end(d); ++x) join(*x, -1);
        for (const Index c : nothing_) wakeHolders(c, -1);
        std::size_t cursor = 0;
        used_.clear();
        while (missing_ > 0 && !waiting_.empty()) {
            const Index component = waiting_.next(cursor);
            waiting_.remove(component);
            cursor = static_cast<std::size_t>(component) + 1;
            if (look(static_cast<std::size_t>(component))) used_.push_back(component);
        }
        waiting_.clear();
        if (missing_ == 0) {
            out.insert(out.end(), used_.begin(), used_.end());
            return true;
        }
        std::sort(z_.begin(), z_.end());
        out.insert(out.end(), z_.begin(), z_.end());
        return false;
    }

private:
    const Index* columnsBegin(std::size_t component) const {
        return problem_.rows.begin(static_cast<std::size_t>(problem_.rowOfComponent[component]));
    }
    const Index* columnsEnd(std::size_t component) const {
        return problem_.rows.end(static_cast<std::size_t>(problem_.rowOfComponent[component]));
    }

    bool inZ(Index column) const { return inZ_[static_cast<std::size_t>(column)] == test_; }

    void nextTest() {
        if (++test_ != 0) return;
        std::fill(inZ_.begin(), inZ_.end(), 0);
        std::fill(inY_.begin(), inY_.end(), 0);
        test_ = 1;
    }

    // Z gains column; every component that holds it, but the one that gave
    // it, waits to be looked at again.
    void join(Index column, Index from) {
        std::uint32_t& seen = inZ_[static_cast<std::size_t>(column)];
        if (seen == test_) return;
        seen = test_;
        z_.push_back(column);
        if (inY_[static_cast<std::size_t>(column)] == test_) --missing_;
        wakeHolders(column, from);
    }
    void wakeHolders(Index column, Index from) {
        const auto c = static_cast<std::size_t>(column);
        for (const Index* i = byColumn_.begin(c); i != byColumn_.end(c); ++i)
            if (*i != from) waiting_.add(*i);
    }

    // Z := Z ∪ ((Z ∩ R)+ ∩ R) for the component; true when Z grew.
    bool look(std::size_t component) {
        const Index* begin = columnsBegin(component);
        const Index* end = columnsEnd(component);
        w_.clear();
        if (z_.size() < static_cast<std::size_t>(end - begin)) {
            for (const Index c : z_)
                if (holds(begin, end, c)) w_.push_back(c);
            std::sort(w_.begin(), w_.end());
        } else {
            for (const Index* c = begin; c != end; ++c)
                if (inZ(*c)) w_.push_back(*c);
        }
        const auto [closureBegin, closureEnd] = closures_.of(w_);
        const std::size_t before = z_.size();
        const auto componentIndex = static_cast<Index>(component);
        if (closureEnd - closureBegin < end - begin) {
            for (const Index* c = closureBegin; c != closureEnd; ++c)
                if (holds(begin, end, *c)) join(*c, componentIndex);
        } else {
            for (const Index* c = begin; c != end; ++c)
                if (holds(closureBegin, closureEnd, *c)) join(*c, componentIndex);
        }
        return z_.size() > before;
    }

    const Problem& problem_;
    const std::size_t components_;
    Closures closures_;
    Lists byColumn_;
    std::vector<Index> nothing_;
    std::vector<std::uint32_t> inZ_, inY_;  // hold test_ for the columns in Z, in Y
    std::uint32_t test_ = 0;
    std::vector<Index> z_, w_, both_, used_;
    std::size_t missing_ = 0;
    Waiting waiting_;
};

}  // namespace

Preservation testPreservation(const Problem& problem, std::size_t records) {
    Preservation result;
    result.kinds.assign(records, Preservation::Kind::kTrivial);
    std::vector<Index> dependencyOf(records, -1);
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        dependencyOf[static_cast<std::size_t>(problem.record[d])] = static_cast<Index>(d);
    Test test(problem);
    for (std::size_t r = 0; r < records; ++r) {
        const Index d = dependencyOf[r];
        if (d >= 0) {
            const auto dependency = static_cast<std::size_t>(d);
            const Index holder = test.holder(dependency);
            if (holder >= 0) {
                result.kinds[r] = Preservation::Kind::kInComponent;
                result.items.items.push_back(holder);
            } else if (test.keeps(dependency, result.items.items)) {
                result.kinds[r] = Preservation::Kind::kVia;
            } else {
                result.kinds[r] = Preservation::Kind::kLost;
                result.everyKept = false;
            }
        }
        result.items.close();
    }
    return result;
}
