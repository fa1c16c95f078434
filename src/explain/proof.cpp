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
        const std::uint64_t key = static_cast<std::uint64_t>(row) *
                                      static_cast<std::uint64_t>(problem_.columns) +
                                  static_cast<std::uint64_t>(column);
        const auto found = cells_.find(key);
        if (found != cells_.end()) return found->second;
        const Index node = newNode();
        cells_.emplace(key, node);
        const auto r = static_cast<std::size_t>(row);
        if (std::binary_search(problem_.rows.begin(r), problem_.rows.end(r), column))
            join(node, distinguished(column), kMarked);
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
    Index find(Index node) {
        auto at = [this](Index i) -> Index& { return classOf_[static_cast<std::size_t>(i)]; };
        while (at(node) != node) {
            at(node) = at(at(node));
            node = at(node);
        }
        return node;
    }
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

}  // namespace

std::vector<ProofStep> sliceProof(const Problem& problem, const std::vector<ChaseStep>& log,
                                  Index fullRow) {
    ProofForest forest(problem);
    for (std::size_t s = 0; s < log.size(); ++s) {
        const ChaseStep& step = log[s];
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y)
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
    std::vector<ProofStep> proof;
    for (Index s : order) {
        std::vector<Index>& columns = neededIn[s];
        std::sort(columns.begin(), columns.end());
        proof.push_back({log[static_cast<std::size_t>(s)], std::move(columns)});
    }
    return proof;
}
