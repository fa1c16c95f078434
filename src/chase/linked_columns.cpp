#include "chase/linked_columns.h"

#include <algorithm>
#include <numeric>

#include "problem/column_order.h"

namespace {

class Union {
public:
    explicit Union(std::size_t nodes) : parent_(nodes) { std::iota(parent_.begin(), parent_.end(), 0); }
    Index find(Index node) {
        auto n = static_cast<std::size_t>(node);
        while (parent_[n] != static_cast<Index>(n)) {
            parent_[n] = parent_[static_cast<std::size_t>(parent_[n])];  // halving
            n = static_cast<std::size_t>(parent_[n]);
        }
        return static_cast<Index>(n);
    }
    void unite(Index a, Index b) {
        const Index x = find(a);
        const Index y = find(b);
        if (x != y) parent_[static_cast<std::size_t>(std::max(x, y))] = std::min(x, y);
    }

private:
    std::vector<Index> parent_;
};

}  // namespace

std::vector<std::uint8_t> columnsOfEveryRow(const Problem& problem, const Lists& byLeft) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    std::vector<std::uint8_t> full(columns, 0);
    std::vector<std::size_t> holders(columns, 0);
    for (const Index c : problem.rows.items) ++holders[static_cast<std::size_t>(c)];
    std::vector<Index> queue;
    auto add = [&](Index c) {
        if (full[static_cast<std::size_t>(c)]) return;
        full[static_cast<std::size_t>(c)] = 1;
        queue.push_back(c);
    };
    std::vector<Index> fullLeft(problem.dependencies(), 0);
    auto fire = [&](std::size_t d) {
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) add(*y);
    };
    for (std::size_t c = 0; c < columns; ++c)
        if (holders[c] == problem.rows.size()) add(static_cast<Index>(c));
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        if (problem.left.length(d) == 0) fire(d);
    while (!queue.empty()) {
        const auto c = static_cast<std::size_t>(queue.back());
        queue.pop_back();
        for (const Index* d = byLeft.begin(c); d != byLeft.end(c); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            if (static_cast<std::size_t>(++fullLeft[dependency]) == problem.left.length(dependency)) fire(dependency);
        }
    }
    return full;
}

LinkedColumns linkedColumns(const Problem& problem, const Lists& byLeft) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    LinkedColumns linked;
    linked.groupOf.assign(columns, -1);
    // No two rows differ in a column every row ends with "a" in: a left side
    // that is one column besides such columns parts the rows as that column
    // does.
    const std::vector<std::uint8_t> full = columnsOfEveryRow(problem, byLeft);
    auto onlyColumn = [&](std::size_t d) -> Index {
        Index only = -1;
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x) {
            if (full[static_cast<std::size_t>(*x)]) continue;
            if (only >= 0) return -1;
            only = *x;
        }
        return only;
    };
    // The graph of those left sides alone: the other dependencies stay nodes
    // with no way in. Each left side is read once, however wide.
    std::vector<Index> only(problem.dependencies());
    for (std::size_t d = 0; d < problem.dependencies(); ++d) only[d] = onlyColumn(d);
    Lists oneLeft;
    for (std::size_t c = 0; c < columns; ++c) {
        for (const Index* d = byLeft.begin(c); d != byLeft.end(c); ++d)
            if (only[static_cast<std::size_t>(*d)] == static_cast<Index>(c)) oneLeft.items.push_back(*d);
        oneLeft.close();
    }
    if (oneLeft.items.empty()) return linked;
    // Each column's part, or -1 for a part of one column, which links nothing.
    const ColumnParts all = columnParts(columnRanks(problem, oneLeft));
    std::vector<Index> partOf(columns, -1);
    Index parts = 0;
    for (std::size_t p = 0; p < all.columns.size(); ++p) {
        if (all.columns.length(p) < 2) continue;
        for (const Index* c = all.columns.begin(p); c != all.columns.end(p); ++c)
            partOf[static_cast<std::size_t>(*c)] = parts;
        ++parts;
    }
    if (parts == 0) return linked;
    // A node for each column and one for each row in each part it meets: a
    // row's node of a part joins the part's columns it holds, so two columns
    // are one class when rows holding "a" in the part's columns chain them,
    // and a row holding columns of two parts links nothing across them.
    Union nodes(columns + problem.rows.items.size());
    std::vector<Index> nodeOfPart(static_cast<std::size_t>(parts), -1);
    std::vector<Index> rowOfPart(static_cast<std::size_t>(parts), -1);
    auto next = static_cast<Index>(columns);
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c) {
            const Index part = partOf[static_cast<std::size_t>(*c)];
            if (part < 0) continue;
            const auto p = static_cast<std::size_t>(part);
            if (rowOfPart[p] != static_cast<Index>(r)) {
                rowOfPart[p] = static_cast<Index>(r);
                nodeOfPart[p] = next++;
            }
            nodes.unite(*c, nodeOfPart[p]);
        }
    // The groups, by counting: the columns of each class, those of two or
    // more kept.
    std::vector<Index> size(columns, 0);
    for (std::size_t c = 0; c < columns; ++c)
        if (partOf[c] >= 0) ++size[static_cast<std::size_t>(nodes.find(static_cast<Index>(c)))];
    std::vector<Index> groupOfRoot(columns, -1);
    std::vector<std::vector<Index>> groups;
    for (std::size_t c = 0; c < columns; ++c) {
        if (partOf[c] < 0) continue;
        const auto root = static_cast<std::size_t>(nodes.find(static_cast<Index>(c)));
        if (size[root] < 2) continue;
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = static_cast<Index>(groups.size());
            groups.emplace_back();
        }
        linked.groupOf[c] = groupOfRoot[root];
        groups[static_cast<std::size_t>(groupOfRoot[root])].push_back(static_cast<Index>(c));
    }
    for (const std::vector<Index>& group : groups) {
        linked.groups.items.insert(linked.groups.items.end(), group.begin(), group.end());
        linked.groups.close();
    }
    return linked;
}
