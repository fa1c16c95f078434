#include "problem/column_order.h"

#include <algorithm>
#include <limits>
#include <numeric>

// Tarjan's algorithm, without recursion. A dependency whose left side or
// right side is one column is no node of its own: its right columns are
// walked from each of its left columns, which costs |X| · |Y| = |X| + |Y| - 1
// at most, and it meets no column the first walk has not, so the columns'
// parts come out in the order they would with it as a node. A node per
// column takes eight bytes, and a walk from a column to the columns it
// gives reads no place of the dependency's own: on millions of dependencies
// the walk stays within a few columns' worth of memory.
std::vector<Index> columnRanks(const Problem& problem, const Lists& byLeft) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    auto ownNode = [&](std::size_t d) { return problem.left.length(d) >= 2 && problem.right.length(d) >= 2; };
    // index: the visit's number while the node is on the stack, kDone once
    // its part is known, which low then holds; -1 before its visit.
    constexpr Index kDone = std::numeric_limits<Index>::max();
    struct Node {
        Index index = -1;
        Index low = 0;
    };
    std::vector<Node> nodes(columns);
    std::vector<Node> depNodes;  // for the dependencies that are nodes, made at the first of them
    auto node = [&](std::size_t n) -> Node& { return n < columns ? nodes[n] : depNodes[n - columns]; };
    std::vector<std::size_t> stack;
    // A column's next dependency, and the right columns still to walk of
    // the one it is on; a dependency's node walks only the latter.
    struct Frame {
        std::size_t node;
        const Index* dependency;
        const Index* dependencyEnd;
        const Index* right;
        const Index* rightEnd;
    };
    std::vector<Frame> frames;
    Index counter = 0;
    Index parts = 0;
    auto visit = [&](std::size_t n) {
        Node& at = node(n);
        at.index = at.low = counter++;
        stack.push_back(n);
        if (n < columns) {
            frames.push_back(Frame{n, byLeft.begin(n), byLeft.end(n), nullptr, nullptr});
        } else {
            const std::size_t d = n - columns;
            frames.push_back(Frame{n, nullptr, nullptr, problem.right.begin(d), problem.right.end(d)});
        }
    };
    for (std::size_t start = 0; start < columns; ++start) {
        if (nodes[start].index >= 0) continue;
        visit(start);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const std::size_t from = frame.node;
            std::size_t to = 0;
            if (frame.right != frame.rightEnd) {
                to = static_cast<std::size_t>(*frame.right++);
            } else if (frame.dependency != frame.dependencyEnd) {
                const auto d = static_cast<std::size_t>(*frame.dependency++);
                if (!ownNode(d)) {
                    frame.right = problem.right.begin(d);
                    frame.rightEnd = problem.right.end(d);
                    continue;
                }
                if (depNodes.empty()) depNodes.resize(dependencies);
                to = columns + d;
            } else {
                // Every edge walked: the node closes its part if it is the
                // part's first, else passes its low on.
                const Index low = node(from).low;
                frames.pop_back();
                if (low == node(from).index) {
                    std::size_t member;
                    do {
                        member = stack.back();
                        stack.pop_back();
                        Node& done = node(member);
                        done.index = kDone;
                        done.low = parts;
                    } while (member != from);
                    ++parts;
                } else {
                    Node& parent = node(frames.back().node);
                    parent.low = std::min(parent.low, low);
                }
                continue;
            }
            const Index seen = node(to).index;
            // A node on the stack lowers from's low; one whose part is
            // done (kDone) cannot.
            if (seen < 0) visit(to);
            else node(from).low = std::min(node(from).low, seen);
        }
    }
    // Tarjan's parts come out with every edge going to an earlier part.
    std::vector<Index> rank(columns);
    for (std::size_t c = 0; c < columns; ++c) rank[c] = parts - 1 - nodes[c].low;
    return rank;
}

ColumnParts columnParts(const std::vector<Index>& rank) {
    const std::size_t columns = rank.size();
    std::vector<Index> order(columns);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)];
    });
    ColumnParts parts;
    parts.partOf.resize(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const auto c = static_cast<std::size_t>(order[i]);
        if (i > 0 && rank[c] != rank[static_cast<std::size_t>(order[i - 1])]) parts.columns.close();
        parts.columns.items.push_back(order[i]);
        parts.partOf[c] = static_cast<Index>(parts.columns.size());
    }
    if (columns > 0) parts.columns.close();
    return parts;
}
