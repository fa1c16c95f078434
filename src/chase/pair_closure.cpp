#include "chase/pair_closure.h"

#include <algorithm>
#include <utility>

#include "container/hash_table.h"
#include "problem/attribute_closure.h"

namespace {

class PairClosure {
public:
    PairClosure(const Problem& problem, const Lists& byLeft, std::uint64_t budget, bool logging)
        : problem_(problem),
          closure_(problem, byLeft),
          budget_(budget),
          logging_(logging),
          rowsOf_(groupInto(static_cast<std::size_t>(problem.columns),
                            [&](auto put) {
                                for (std::size_t r = 0; r < problem.rows.size(); ++r)
                                    for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                                        put(static_cast<std::size_t>(*c), static_cast<Index>(r));
                            })),
          inS_(static_cast<std::size_t>(problem.columns), 0),
          queued_(problem.rows.size(), 0),
          live_(problem.rows.size(), 0),
          dominated_(problem.rows.size(), 0),
          counted_(problem.rows.size(), 0),
          common_(problem.rows.size(), 0),
          wholeLeft_(static_cast<std::size_t>(problem.columns), 0),
          reasonTick_(logging ? static_cast<std::size_t>(problem.columns) : 0, 0),
          reason_(logging ? static_cast<std::size_t>(problem.columns) : 0, 0) {
        std::size_t small = 0;
        for (std::size_t d = 0; d < problem.dependencies(); ++d)
            small += problem.left.length(d) == 2 || problem.left.length(d) == 3;
        std::size_t bits = 64;
        while (bits < 16 * small) bits *= 2;
        smallLeft_.assign(bits / 64, 0);
        smallMask_ = bits - 1;
        for (std::size_t d = 0; d < problem.dependencies(); ++d) {
            const Index* x = problem.left.begin(d);
            switch (problem.left.length(d)) {
                case 0: emptyLeft_ = true; break;
                case 1: wholeLeft_[static_cast<std::size_t>(x[0])] = 1; break;
                case 2: noteSmall(key(x[0], x[1])); break;
                case 3: noteSmall(key(x[0], x[1], x[2])); break;
                default: break;
            }
        }
        work_ = problem.size();
    }

    bool dominated(Index row) const { return dominated_[static_cast<std::size_t>(row)] != 0; }
    const RightColumns& rightColumns() const { return closure_.rightColumns(); }

    // Closes row r; kFullRowFound when it ends full, with steps() holding
    // the pairs that filled it.
    Outcome close(Index r) {
        // Checked here too: a row whose columns no left side joins to any
        // other queues nothing, yet its gains cost the rows of its columns.
        if (work_ > budget_) return Outcome::kOverBudget;
        ++stamp_;
        set_.clear();
        queue_.clear();
        steps_.clear();
        inside_.clear();
        const auto row = static_cast<std::size_t>(r);
        // An empty left side holds in every pair: every row may give its
        // columns, even with none in common.
        if (emptyLeft_) {
            for (std::size_t t = 0; t < problem_.rows.size(); ++t) makeLive(static_cast<Index>(t));
            work_ += problem_.rows.size();
        }
        for (const Index* c = problem_.rows.begin(row); c != problem_.rows.end(row); ++c) gain(*c);
        const auto columns = static_cast<std::size_t>(problem_.columns);
        while (!queue_.empty() && set_.size() < columns) {
            if (work_ > budget_) return Outcome::kOverBudget;
            const Index t = queue_.back();
            queue_.pop_back();
            const auto other = static_cast<std::size_t>(t);
            queued_[other] = 0;
            meet_.clear();
            want_.clear();
            for (const Index* c = problem_.rows.begin(other); c != problem_.rows.end(other); ++c)
                (inS_[static_cast<std::size_t>(*c)] == stamp_ ? meet_ : want_).push_back(*c);
            work_ += problem_.rows.length(other) + 1;
            if (want_.empty()) {
                inside_.push_back(t);
                continue;
            }
            const bool finished = closure_.closeToward(meet_.data(), meet_.data() + meet_.size(), want_.data(),
                                                       want_.data() + want_.size(), budget_ - work_);
            work_ += closure_.work();
            if (!finished) return Outcome::kOverBudget;
            bool gained = false;
            for (const Index c : want_) {
                if (!closure_.holds(c)) continue;
                gained = true;
                gain(c);  // queues t again: it may give more once S holds more
            }
            if (gained && logging_) logNeeded(t);
        }
        if (set_.size() == columns) return Outcome::kFullRowFound;
        // S is a fixpoint: a row whose component it holds ends within it.
        dominated_[row] = 1;
        for (const Index t : inside_) dominated_[static_cast<std::size_t>(t)] = 1;
        return Outcome::kUndecided;
    }

    // The rows that filled the last row closed, each with a dependency
    // applied to the pair, in order.
    const std::vector<std::pair<Index, Index>>& steps() const { return steps_; }

private:
    // Of the dependencies the last closure fired, those the columns gained
    // need, in the order they fired: each column's first giver, and the
    // givers of its left columns outside the set closed. A closure fires
    // many that lead elsewhere; logged, they would be steps the proof
    // slices away. Not counted as work: a run must do the same with its
    // log as without it, and this costs less than the closure did.
    void logNeeded(Index t) {
        const std::vector<Index>& fired = closure_.fired();
        if (++tick_ == 0) {
            std::fill(reasonTick_.begin(), reasonTick_.end(), 0);
            tick_ = 1;
        }
        for (const Index c : meet_) {
            reasonTick_[static_cast<std::size_t>(c)] = tick_;
            reason_[static_cast<std::size_t>(c)] = -1;
        }
        for (std::size_t i = 0; i < fired.size(); ++i) {
            const auto d = static_cast<std::size_t>(fired[i]);
            for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) {
                const auto column = static_cast<std::size_t>(*y);
                if (reasonTick_[column] == tick_) continue;
                reasonTick_[column] = tick_;
                reason_[column] = static_cast<Index>(i);
            }
        }
        needed_.assign(fired.size(), 0);
        pending_.clear();
        for (const Index c : want_)
            if (closure_.holds(c)) pending_.push_back(c);
        while (!pending_.empty()) {
            const Index i = reason_[static_cast<std::size_t>(pending_.back())];
            pending_.pop_back();
            if (i < 0 || needed_[static_cast<std::size_t>(i)]) continue;
            needed_[static_cast<std::size_t>(i)] = 1;
            const auto d = static_cast<std::size_t>(fired[static_cast<std::size_t>(i)]);
            pending_.insert(pending_.end(), problem_.left.begin(d), problem_.left.end(d));
        }
        for (std::size_t i = 0; i < fired.size(); ++i)
            if (needed_[i]) steps_.emplace_back(t, fired[i]);
    }

    // S gains column c: the rows holding it that a left side within S
    // joins to r (live) are looked at again, and the others holding it
    // are asked whether a left side now does. A row's count of columns in
    // common with S says at once that only c is, which a left side of one
    // column alone can join on.
    void gain(Index c) {
        const auto column = static_cast<std::size_t>(c);
        inS_[column] = stamp_;
        set_.push_back(c);
        work_ += rowsOf_.length(column) + 1;
        for (const Index* t = rowsOf_.begin(column); t != rowsOf_.end(column); ++t) {
            const auto other = static_cast<std::size_t>(*t);
            if (live_[other] == stamp_) {
                enqueue(*t);
                continue;
            }
            if (counted_[other] != stamp_) {
                counted_[other] = stamp_;
                common_[other] = 0;
            }
            const Index common = ++common_[other];
            if (common == 1 ? wholeLeft_[column] != 0 : mayFire(*t, common)) makeLive(*t);
        }
    }

    // The left sides of two and three columns are kept as bits of a filter,
    // two bytes a side: a set of columns that is no left side may read as
    // one (about one time in sixteen), which costs a look that fires
    // nothing. Left sides and rows are sorted, and so is what mayFire asks.
    static std::uint64_t key(Index a, Index b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    }
    static std::uint64_t key(Index a, Index b, Index c) {
        return (key(a, b) * 0x9E3779B97F4A7C15u) ^ static_cast<std::uint32_t>(c) ^ (std::uint64_t{1} << 63);
    }
    std::uint64_t filterBit(std::uint64_t k) const { return mixBits(k) & smallMask_; }
    void noteSmall(std::uint64_t k) {
        const std::uint64_t bit = filterBit(k);
        smallLeft_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    bool smallHas(std::uint64_t k) const {
        const std::uint64_t bit = filterBit(k);
        return (smallLeft_[bit >> 6] >> (bit & 63)) & 1u;
    }

    // Whether some left side lies within S and t's component, as the
    // first step of a closure of their common columns needs. Past three
    // common columns t is taken as live: the look finds out.
    bool mayFire(Index t, Index common) {
        if (common > 3) return true;
        const auto other = static_cast<std::size_t>(t);
        Index m[3];
        Index n = 0;
        for (const Index* c = problem_.rows.begin(other); c != problem_.rows.end(other) && n < common; ++c)
            if (inS_[static_cast<std::size_t>(*c)] == stamp_) m[n++] = *c;
        work_ += problem_.rows.length(other) + 7;
        for (Index i = 0; i < n; ++i) {
            if (wholeLeft_[static_cast<std::size_t>(m[i])]) return true;
            for (Index j = i + 1; j < n; ++j)
                if (smallHas(key(m[i], m[j]))) return true;
        }
        return n == 3 && smallHas(key(m[0], m[1], m[2]));
    }

    void makeLive(Index t) {
        std::uint32_t& slot = live_[static_cast<std::size_t>(t)];
        if (slot == stamp_) return;
        slot = stamp_;
        enqueue(t);
    }
    void enqueue(Index t) {
        std::uint32_t& slot = queued_[static_cast<std::size_t>(t)];
        if (slot == stamp_) return;
        slot = stamp_;
        queue_.push_back(t);
    }

    const Problem& problem_;
    AttributeClosure closure_;
    const std::uint64_t budget_;
    const bool logging_;
    const Lists rowsOf_;  // per column, the rows holding it in the marked tableau
    // Per column and row, the stamp of the row being closed when the
    // column is in its S, the row in its queue, and the row joined to it
    // by a left side within S.
    std::vector<std::uint32_t> inS_;
    std::vector<std::uint32_t> queued_;
    std::vector<std::uint32_t> live_;
    std::vector<std::uint8_t> dominated_;
    // Per row, how many columns of its component S holds (counted_ the
    // stamp the count is of).
    std::vector<std::uint32_t> counted_;
    std::vector<Index> common_;
    std::vector<std::uint8_t> wholeLeft_;          // per column, whether it alone is a left side
    std::vector<std::uint64_t> smallLeft_;
    std::uint64_t smallMask_ = 0;
    bool emptyLeft_ = false;
    std::uint32_t stamp_ = 0;
    std::uint64_t work_ = 0;
    std::vector<Index> set_;
    std::vector<Index> queue_;
    std::vector<Index> meet_;
    std::vector<Index> want_;
    std::vector<Index> inside_;  // rows looked at whose component S held
    std::vector<std::pair<Index, Index>> steps_;
    // Logging only: per column, the fired dependency that first reached it
    // in the closure of look tick_ (-1 for the set closed).
    std::vector<std::uint32_t> reasonTick_;
    std::vector<Index> reason_;
    std::vector<std::uint8_t> needed_;
    std::vector<Index> pending_;
    std::uint32_t tick_ = 0;
};

}  // namespace

ClosureResult closeOverRowPairs(const Problem& problem, const Lists& byLeft, std::uint64_t budget, StepLog* steps,
                                const std::vector<Index>& firstRows) {
    ClosureResult result;
    PairClosure pairs(problem, byLeft, budget, steps != nullptr);
    const RightColumns& onRight = pairs.rightColumns();
    const std::size_t sources = static_cast<std::size_t>(problem.columns) - onRight.count();
    auto holdsSources = [&](std::size_t r) {
        return onRight.unnamedIn(problem.rows.begin(r), problem.rows.end(r)) == sources;
    };
    auto tryRow = [&](Index r) {
        if (pairs.dominated(r)) return false;
        const Outcome outcome = pairs.close(r);
        if (outcome == Outcome::kUndecided) return false;
        result.outcome = outcome;
        if (outcome != Outcome::kFullRowFound) return true;
        result.fullRow = r;
        if (steps) {
            for (const auto& [t, d] : pairs.steps()) {
                const auto dependency = static_cast<std::size_t>(d);
                for (const Index* y = problem.right.begin(dependency); y != problem.right.end(dependency); ++y)
                    steps->add(d, std::min(r, t), std::max(r, t), *y);
            }
            steps->cut();
        }
        return true;
    };
    for (const Index r : firstRows)
        if (tryRow(r)) return result;
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        if (holdsSources(r) && tryRow(static_cast<Index>(r))) return result;
    result.outcome = Outcome::kUndecided;
    return result;
}

std::uint64_t defaultPairClosureBudget(const Problem& problem) {
    // A random design lossless through the symbols pairs of rows share
    // takes up to about thirty times its size, most of it in the rows
    // that fill: their closures.
    return 32 * problem.size() + (1u << 20);
}

Decision closeOverPairs(ChaseInput& input, std::uint64_t budget, StepLog* steps) {
    StepLog* const proof = steps && !steps->quiet() ? steps : nullptr;
    const ClosureResult pairs = closeOverRowPairs(input.problem, input.byLeft(), budget, proof, input.firstRows);
    if (pairs.outcome == Outcome::kFullRowFound) return Decision::lossless(pairs.fullRow, proof != nullptr);
    return Decision::undecided(pairs.outcome == Outcome::kOverBudget);
}
