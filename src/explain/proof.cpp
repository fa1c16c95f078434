#include "explain/proof.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// Proof forest over the cells of the log's replay (Nieuwenhuis and Oliveras,
// "Proof-producing congruence closure", 2005): every union adds one edge
// between the two cells a step equated, labelled with the step, so the path
// between two cells of a class names the steps that made them equal. Edges
// are only ever added, so the path between two cells that were equal at
// step s holds steps before s only. Each column's "a" is one more node, tied
// to the cells marked "a" by an edge without a step.
class ProofForest {
public:
    static constexpr Index kMarked = -1;  // the label of a marking edge

    explicit ProofForest(const Problem& problem) : problem_(problem) {
        distinguished_.assign(static_cast<std::size_t>(problem.columns), -1);
    }

    // Room for about this many nodes, so that growing by doubling does not
    // hold twice what a long log needs.
    void reserve(std::size_t nodes) {
        for (std::vector<Index>* v : {&parent_, &label_, &classOf_, &size_}) v->reserve(nodes);
    }

    Index cell(Index row, Index column) {
        const auto next = static_cast<Index>(parent_.size());
        const Index node = cells_.numberOf(cellKey(problem_, row, column), next);
        if (node != next) return node;
        newNode();
        if (isMarked(problem_, row, column)) join(node, distinguished(column), kMarked);
        return node;
    }

    Index distinguished(Index column) {
        Index& node = distinguished_[static_cast<std::size_t>(column)];
        if (node < 0) node = newNode();
        return node;
    }

    // True when the two nodes were in different classes, which a step joins.
    bool join(Index a, Index b, Index label) {
        const Index ra = find(a);
        const Index rb = find(b);
        if (ra == rb) return false;
        // Turn the smaller tree so that its node a is its root, then hang it
        // under b; union by size keeps the turned paths short.
        if (size_[static_cast<std::size_t>(ra)] > size_[static_cast<std::size_t>(rb)]) std::swap(a, b);
        reroot(a);
        parent_[static_cast<std::size_t>(a)] = b;
        label_[static_cast<std::size_t>(a)] = label;
        unite(ra, rb);
        return true;
    }

    // The labels on the path between two nodes of one tree; false when they
    // are in different trees.
    bool explain(Index a, Index b, std::vector<Index>& labels) const {
        ++stamp_;
        mark_.resize(parent_.size(), 0);
        for (Index n = a; n >= 0; n = parent_[static_cast<std::size_t>(n)])
            mark_[static_cast<std::size_t>(n)] = stamp_;
        Index meet = b;
        while (meet >= 0 && mark_[static_cast<std::size_t>(meet)] != stamp_)
            meet = parent_[static_cast<std::size_t>(meet)];
        if (meet < 0) return false;
        for (Index n = a; n != meet; n = parent_[static_cast<std::size_t>(n)])
            labels.push_back(label_[static_cast<std::size_t>(n)]);
        for (Index n = b; n != meet; n = parent_[static_cast<std::size_t>(n)])
            labels.push_back(label_[static_cast<std::size_t>(n)]);
        return true;
    }

private:
    Index newNode() {
        const auto node = static_cast<Index>(parent_.size());
        parent_.push_back(-1);
        label_.push_back(kMarked);
        classOf_.push_back(node);
        size_.push_back(1);
        return node;
    }

    void reroot(Index node) {
        Index previous = -1;
        Index previousLabel = kMarked;
        while (node >= 0) {
            const auto at = static_cast<std::size_t>(node);
            const Index up = parent_[at];
            const Index upLabel = label_[at];
            parent_[at] = previous;
            label_[at] = previousLabel;
            previous = node;
            previousLabel = upLabel;
            node = up;
        }
    }

    // Union-find of the classes, beside the forest.
    Index find(Index node) { return findRoot(classOf_, node); }
    void unite(Index ra, Index rb) {
        if (size_[static_cast<std::size_t>(ra)] < size_[static_cast<std::size_t>(rb)]) std::swap(ra, rb);
        classOf_[static_cast<std::size_t>(rb)] = ra;
        size_[static_cast<std::size_t>(ra)] += size_[static_cast<std::size_t>(rb)];
    }

    const Problem& problem_;
    CellTable cells_;
    std::vector<Index> distinguished_;
    std::vector<Index> parent_, label_, classOf_, size_;
    mutable std::vector<std::uint32_t> mark_;
    mutable std::uint32_t stamp_ = 0;
};

// A chase step equates every right-side column at once, where the engine
// took one: so a step of the slice can find its columns equal already,
// through the other columns of steps before it. Such a step changes nothing
// and goes; the tableau is the same without it. Only the columns the proof
// needs count (others never reach the full row), and past a bound of work,
// about what reading the input costs, the check is left out rather than let
// the report cost several times the run: a step of many right-side columns
// taken for one row after another (a key's dependency fanning out to each
// column) would make it quadratic.
std::vector<ProofStep> dropStepsThatChangeNothing(const Problem& problem, std::vector<ProofStep> proof) {
    const std::uint64_t kMaxWork = problem.size() + (std::uint64_t{1} << 16);
    std::vector<std::uint8_t> used(static_cast<std::size_t>(problem.columns), 0);
    for (const ProofStep& step : proof)
        for (Index c : step.columns) used[static_cast<std::size_t>(c)] = 1;
    std::uint64_t work = 0;
    for (const ProofStep& step : proof) {
        const auto d = static_cast<std::size_t>(step.step.dependency);
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y)
            work += used[static_cast<std::size_t>(*y)];
        if (work > kMaxWork) return proof;
    }

    ProofForest replay(problem);
    std::vector<ProofStep> kept;
    kept.reserve(proof.size());
    for (ProofStep& step : proof) {
        const auto d = static_cast<std::size_t>(step.step.dependency);
        bool changed = false;
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) {
            if (!used[static_cast<std::size_t>(*y)]) continue;
            changed = replay.join(replay.cell(step.step.earlier, *y), replay.cell(step.step.later, *y),
                                  ProofForest::kMarked) || changed;
        }
        if (changed) kept.push_back(std::move(step));
    }
    return kept;
}

// An engine logs one step a column, the columns of one pair of rows under one
// dependency one after another: a run of steps over the same left-side cells.
bool sameRun(const ChaseStep& a, const ChaseStep& b) {
    return a.dependency == b.dependency && a.earlier == b.earlier && a.later == b.later;
}

// The left sides of a run's steps are the same cells, needed the same way,
// so they are asked for once a run (a key's dependency over thousands of
// columns would ask for them thousands of times).
class LeftSidesAsked {
public:
    explicit LeftSidesAsked(const std::vector<ChaseStep>& log) : log_(log), asked_(log.size(), 0) {}
    // True the first time a step of s's run asks; the whole run is marked
    // then, so that each run is walked once.
    bool first(Index s) {
        const auto at = static_cast<std::size_t>(s);
        if (asked_[at]) return false;
        asked_[at] = 1;
        for (std::size_t t = at; t > 0 && sameRun(log_[t - 1], log_[t]); --t) asked_[t - 1] = 1;
        for (std::size_t t = at; t + 1 < log_.size() && sameRun(log_[t], log_[t + 1]); ++t) asked_[t + 1] = 1;
        return true;
    }

private:
    const std::vector<ChaseStep>& log_;
    std::vector<std::uint8_t> asked_;
};

// What the full row needs of the log, found through the proof forest: any
// log, merges of row symbols included. Adds to needs each needed step with a
// right-side column its equating is needed in, and marks it in needed.
void needsThroughForest(const Problem& problem, const std::vector<ChaseStep>& log, Index fullRow,
                        std::vector<std::pair<Index, Index>>& needs, std::vector<std::uint8_t>& needed) {
    ProofForest forest(problem);
    // Two cells a step, and the left sides' cells of about as many.
    forest.reserve(4 * log.size() + static_cast<std::size_t>(problem.columns));
    for (std::size_t s = 0; s < log.size(); ++s) {
        const ChaseStep& step = log[s];
        const auto d = static_cast<std::size_t>(step.dependency);
        const Index* from = problem.right.begin(d);
        const Index* to = problem.right.end(d);
        if (step.column >= 0) {  // what the engine did with the step
            from = &step.column;
            to = from + 1;
        }
        for (const Index* y = from; y != to; ++y)
            forest.join(forest.cell(step.earlier, *y), forest.cell(step.later, *y),
                        static_cast<Index>(s));
    }

    std::vector<Index> work;
    std::vector<Index> labels;
    // Each (step, column) once: the same edges lie on the paths of many
    // cells, and needs would grow with every path through them.
    CellTable seen;
    Index pairs = 0;
    auto need = [&](Index a, Index b, Index column) {
        labels.clear();
        // Cells the log never made equal: the checker of the report says so.
        if (!forest.explain(a, b, labels)) return;
        for (Index label : labels) {
            if (label == ProofForest::kMarked) continue;
            const std::uint64_t key = static_cast<std::uint64_t>(label) * static_cast<std::uint64_t>(problem.columns) +
                                      static_cast<std::uint64_t>(column);
            if (seen.numberOf(key, pairs) != pairs) continue;
            ++pairs;
            needs.emplace_back(label, column);
            if (!needed[static_cast<std::size_t>(label)]) {
                needed[static_cast<std::size_t>(label)] = 1;
                work.push_back(label);
            }
        }
    };
    for (Index c = 0; c < problem.columns; ++c)
        need(forest.cell(fullRow, c), forest.distinguished(c), c);
    LeftSidesAsked asked(log);
    while (!work.empty()) {
        const Index s = work.back();
        work.pop_back();
        if (!asked.first(s)) continue;
        const ChaseStep& step = log[static_cast<std::size_t>(s)];
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            need(forest.cell(step.earlier, *x), forest.cell(step.later, *x), *x);
    }
}

// The same when every step of the log gives its later row "a" in its one
// column from its earlier row, both rows holding "a" on the whole left side
// by then (all that the quick closure logs, and the full fixpoint while it
// spreads "a"): a cell that is "a" then has one reason, the step that made
// it so, and the slice follows reasons back with no proof forest, which
// costs several times as much over a long log. False, with needs and needed
// as they were, when some step is not of that kind.
bool needsThroughReasons(const Problem& problem, const std::vector<ChaseStep>& log, Index fullRow,
                         std::vector<std::pair<Index, Index>>& needs, std::vector<std::uint8_t>& needed) {
    // Per cell the step that made it "a", kMarkedCell for the marking, or
    // -1: an array of all cells when they are not many more than the log
    // has steps (its lookups stay in the row's few cache lines), else a
    // table of the cells made "a".
    constexpr Index kMarkedCell = -2;
    const std::uint64_t cells =
        static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns);
    const bool dense = cells <= 4 * static_cast<std::uint64_t>(log.size());
    std::vector<Index> byCell(dense ? static_cast<std::size_t>(cells) : 0, -1);
    for (std::size_t r = 0; dense && r < problem.rows.size(); ++r)
        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
            byCell[static_cast<std::size_t>(cellKey(problem, static_cast<Index>(r), *c))] = kMarkedCell;
    CellTable reasons;
    auto reasonOf = [&](Index row, Index column) -> Index {
        if (dense) return byCell[static_cast<std::size_t>(cellKey(problem, row, column))];
        if (isMarked(problem, row, column)) return kMarkedCell;
        return reasons.find(cellKey(problem, row, column));
    };
    auto distinguished = [&](Index row, Index column) { return reasonOf(row, column) != -1; };
    for (std::size_t s = 0; s < log.size(); ++s) {
        const ChaseStep& step = log[s];
        if (step.column < 0 || !distinguished(step.earlier, step.column) ||
            distinguished(step.later, step.column))
            return false;
        // The left side's cells do not change along a run (its right side
        // names none of them).
        const bool runGoesOn = s > 0 && sameRun(log[s - 1], step);
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); !runGoesOn && x != problem.left.end(d); ++x)
            if (!distinguished(step.earlier, *x) || !distinguished(step.later, *x)) return false;
        const std::uint64_t key = cellKey(problem, step.later, step.column);
        if (dense) byCell[static_cast<std::size_t>(key)] = static_cast<Index>(s);
        else reasons.numberOf(key, static_cast<Index>(s));
    }

    std::vector<Index> work;
    auto need = [&](Index row, Index column) {
        const Index s = reasonOf(row, column);
        // Marked, or never made "a" (the checker of the report says so); or
        // needed already, in its one column: a step's cells are asked for
        // by every step that rests on them.
        if (s < 0 || needed[static_cast<std::size_t>(s)]) return;
        needed[static_cast<std::size_t>(s)] = 1;
        needs.emplace_back(s, column);
        work.push_back(s);
    };
    for (Index c = 0; c < problem.columns; ++c) need(fullRow, c);
    LeftSidesAsked asked(log);
    while (!work.empty()) {
        const Index s = work.back();
        work.pop_back();
        const ChaseStep& step = log[static_cast<std::size_t>(s)];
        need(step.earlier, step.column);
        if (!asked.first(s)) continue;
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x) {
            need(step.earlier, *x);
            need(step.later, *x);
        }
    }
    return true;
}

}  // namespace

std::vector<ProofStep> sliceProof(const Problem& problem, const std::vector<ChaseStep>& log,
                                  Index fullRow) {
    // Each needed step with a column its equating is needed in.
    std::vector<std::pair<Index, Index>> needs;
    std::vector<std::uint8_t> queued(log.size(), 0);
    if (!needsThroughReasons(problem, log, fullRow, needs, queued))
        needsThroughForest(problem, log, fullRow, needs, queued);

    // The engine may take one pair for one dependency several times, a
    // column at a time; as a chase step it equates every right-side column
    // at once, so the first time takes the columns of all of them.
    struct Taken {
        Index dependency, low, high, step;
        bool operator<(const Taken& o) const {
            return std::tie(dependency, low, high, step) < std::tie(o.dependency, o.low, o.high, o.step);
        }
    };
    std::vector<Taken> taken;
    for (std::size_t s = 0; s < log.size(); ++s) {
        if (!queued[s]) continue;
        const ChaseStep& step = log[s];
        taken.push_back({step.dependency, std::min(step.earlier, step.later), std::max(step.earlier, step.later),
                         static_cast<Index>(s)});
    }
    std::sort(taken.begin(), taken.end());
    // Each needed step and the first step of its pair, by step.
    std::vector<std::pair<Index, Index>> firstTaken;
    firstTaken.reserve(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const bool samePair = i > 0 && taken[i].dependency == taken[i - 1].dependency &&
                              taken[i].low == taken[i - 1].low && taken[i].high == taken[i - 1].high;
        firstTaken.emplace_back(taken[i].step, samePair ? firstTaken.back().second : taken[i].step);
    }
    std::sort(firstTaken.begin(), firstTaken.end());
    for (auto& entry : needs)
        entry.first =
            std::lower_bound(firstTaken.begin(), firstTaken.end(), std::make_pair(entry.first, Index{-1}))->second;
    std::sort(needs.begin(), needs.end());
    needs.erase(std::unique(needs.begin(), needs.end()), needs.end());

    std::vector<ProofStep> proof;
    std::size_t steps = 0;
    for (std::size_t i = 0; i < needs.size(); ++i) steps += i == 0 || needs[i].first != needs[i - 1].first;
    proof.reserve(steps);
    for (std::size_t i = 0; i < needs.size(); ++i) {
        if (i == 0 || needs[i].first != needs[i - 1].first) {
            ChaseStep step = log[static_cast<std::size_t>(needs[i].first)];
            step.column = -1;
            proof.push_back({step, {}});
        }
        proof.back().columns.push_back(needs[i].second);
    }
    return dropStepsThatChangeNothing(problem, std::move(proof));
}
