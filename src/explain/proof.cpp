#include "explain/proof.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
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

    Index cell(Index row, Index column) {
        const std::uint64_t key = cellKey(problem_, row, column);
        const auto found = cells_.find(key);
        if (found != cells_.end()) return found->second;
        const Index node = newNode();
        cells_.emplace(key, node);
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
    std::unordered_map<std::uint64_t, Index> cells_;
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

}  // namespace

std::vector<ProofStep> sliceProof(const Problem& problem, const std::vector<ChaseStep>& log,
                                  Index fullRow) {
    ProofForest forest(problem);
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

    // For each needed step, the columns its equating is needed in.
    std::unordered_map<Index, std::vector<Index>> neededIn;
    std::vector<Index> work;
    std::vector<Index> labels;
    auto need = [&](Index a, Index b, Index column) {
        labels.clear();
        // Cells the log never made equal: the checker of the report says so.
        if (!forest.explain(a, b, labels)) return;
        for (Index label : labels) {
            if (label == ProofForest::kMarked) continue;
            std::vector<Index>& columns = neededIn[label];
            if (columns.empty()) work.push_back(label);
            if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
        }
    };
    for (Index c = 0; c < problem.columns; ++c)
        need(forest.cell(fullRow, c), forest.distinguished(c), c);
    while (!work.empty()) {
        const ChaseStep& step = log[static_cast<std::size_t>(work.back())];
        work.pop_back();
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            need(forest.cell(step.earlier, *x), forest.cell(step.later, *x), *x);
    }

    std::vector<Index> order;
    order.reserve(neededIn.size());
    for (const auto& entry : neededIn) order.push_back(entry.first);
    std::sort(order.begin(), order.end());
    // The engine may take one pair for one dependency several times, a
    // column at a time; as a chase step it equates every right-side column
    // at once, so the first time takes the columns of all of them.
    std::vector<ProofStep> proof;
    std::unordered_map<std::uint64_t, std::size_t> firstOfPair;
    for (Index s : order) {
        ChaseStep step = log[static_cast<std::size_t>(s)];
        step.column = -1;
        const auto low = static_cast<std::uint64_t>(std::min(step.earlier, step.later));
        const auto high = static_cast<std::uint64_t>(std::max(step.earlier, step.later));
        const std::uint64_t pair = (low * 0x9E3779B97F4A7C15ULL + high) * 0xBF58476D1CE4E5B9ULL +
                                   static_cast<std::uint64_t>(step.dependency);
        const auto [at, first] = firstOfPair.emplace(pair, proof.size());
        const ProofStep* earlier = first ? nullptr : &proof[at->second];
        if (earlier && earlier->step.dependency == step.dependency &&
            std::min(earlier->step.earlier, earlier->step.later) == static_cast<Index>(low) &&
            std::max(earlier->step.earlier, earlier->step.later) == static_cast<Index>(high)) {
            std::vector<Index>& columns = proof[at->second].columns;
            columns.insert(columns.end(), neededIn[s].begin(), neededIn[s].end());
            continue;
        }
        proof.push_back({step, std::move(neededIn[s])});
    }
    for (ProofStep& step : proof) {
        std::sort(step.columns.begin(), step.columns.end());
        step.columns.erase(std::unique(step.columns.begin(), step.columns.end()), step.columns.end());
    }
    return dropStepsThatChangeNothing(problem, std::move(proof));
}
