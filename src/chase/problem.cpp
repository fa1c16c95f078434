#include "chase/problem.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "state/globals.h"
#include "text/name_index.h"

namespace {

// Column numbers by name. The components' names, read in order, meet the
// columns in the order of columnNames, so a name that is the next column's is
// that column, without hashing; an index of all columns is built only once a
// name comes again. Dependencies name few distinct attributes even where the
// relation has a million: their columns come from an index of their names
// alone and one pass over columnNames.
class ColumnLookup {
public:
    ColumnLookup() : dependencyIndex_(dependencyNames_) {
        const std::size_t records = static_cast<std::size_t>(ffNum > 0 ? ffNum : 0);
        for (std::size_t d = 0; d < records && d < ff.size(); ++d) {
            for (const NameArray* side : {&ff[d].left, &ff[d].right})
                for (const std::string_view name : *side)
                    if (dependencyIndex_.find(name) < 0) {
                        dependencyNames_.emplace_back(name);
                        dependencyIndex_.add(dependencyNames_.size() - 1);
                    }
        }
        dependencyColumn_.assign(dependencyNames_.size(), -1);
        if (dependencyNames_.empty()) return;
        for (std::size_t c = 0; c < columnNames.size(); ++c) {
            const std::int64_t k = dependencyIndex_.find(columnNames[c]);
            if (k >= 0) dependencyColumn_[static_cast<std::size_t>(k)] = static_cast<Index>(c);
        }
    }

    // The column of a name of the components, in their order.
    Index inOrder(std::string_view name) {
        if (next_ < columnNames.size() && columnNames[next_] == name) return static_cast<Index>(next_++);
        if (!index_) index_ = std::make_unique<NameIndex>(columnNames);
        return static_cast<Index>(index_->find(name));
    }
    // The column of a name of the dependencies, or -1.
    Index ofDependencyName(std::string_view name) const {
        return dependencyColumn_[static_cast<std::size_t>(dependencyIndex_.find(name))];
    }

private:
    std::size_t next_ = 0;
    std::unique_ptr<NameIndex> index_;
    std::vector<std::string> dependencyNames_;
    NameIndex dependencyIndex_;
    std::vector<Index> dependencyColumn_;
};

// Appends the distinct columns that names name, in increasing order.
template <class Lookup>
void appendColumns(const NameArray& names, Lookup&& columnOf, std::vector<Index>& out) {
    const std::size_t from = out.size();
    for (const std::string_view name : names) {
        const Index found = columnOf(name);
        if (found >= 0) out.push_back(found);
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

struct RowKey {
    const Lists* rows;
    std::size_t row;
};
struct RowKeyHash {
    std::size_t operator()(const RowKey& key) const {
        std::uint64_t h = 1469598103934665603ULL;
        for (const Index* c = key.rows->begin(key.row); c != key.rows->end(key.row); ++c)
            h = (h ^ static_cast<std::uint64_t>(*c)) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    }
};
struct RowKeyEqual {
    bool operator()(const RowKey& a, const RowKey& b) const {
        return std::equal(a.rows->begin(a.row), a.rows->end(a.row), b.rows->begin(b.row),
                          b.rows->end(b.row));
    }
};

}  // namespace

Problem buildProblem() {
    Problem problem;
    problem.columns = static_cast<Index>(columnNames.size());
    ColumnLookup columnOf;
    auto inOrder = [&](std::string_view name) { return columnOf.inOrder(name); };
    auto any = [&](std::string_view name) { return columnOf.ofDependencyName(name); };

    // Two components with the same attributes give two rows that map onto each
    // other, and a tableau with one of them removed is an equivalent query; the
    // verdict does not change, and many repeated components cost nothing.
    std::unordered_set<RowKey, RowKeyHash, RowKeyEqual> seen;
    const std::size_t components = static_cast<std::size_t>(dekNum > 0 ? dekNum : 0);
    for (std::size_t i = 0; i < components && i < dekk.size(); ++i) {
        appendColumns(dekk[i].columns, inOrder, problem.rows.items);
        problem.rows.close();
        const auto [kept, isNew] = seen.insert(RowKey{&problem.rows, problem.rows.size() - 1});
        if (!isNew) {
            problem.rows.start.pop_back();
            problem.rows.items.resize(problem.rows.start.back());
        } else {
            problem.component.push_back(static_cast<Index>(i));
        }
        problem.rowOfComponent.push_back(static_cast<Index>(kept->row));
    }

    std::vector<Index> right;
    const std::size_t dependencies = static_cast<std::size_t>(ffNum > 0 ? ffNum : 0);
    for (std::size_t d = 0; d < dependencies && d < ff.size(); ++d) {
        const std::size_t leftFrom = problem.left.items.size();
        appendColumns(ff[d].left, any, problem.left.items);
        right.clear();
        appendColumns(ff[d].right, any, right);
        const std::size_t rightFrom = problem.right.items.size();
        std::set_difference(right.begin(), right.end(),
                            problem.left.items.begin() + static_cast<std::ptrdiff_t>(leftFrom),
                            problem.left.items.end(), std::back_inserter(problem.right.items));
        if (problem.right.items.size() == rightFrom) {
            problem.left.items.resize(leftFrom);  // changes nothing
            continue;
        }
        problem.left.close();
        problem.right.close();
        problem.record.push_back(static_cast<Index>(d));
    }
    return problem;
}

namespace {

// For each column, the dependencies whose side names it, in increasing
// order. The offsets are counted in place, so a relation of many columns
// needs one array of them.
Lists dependenciesByColumn(const Problem& problem, const Lists& sides) {
    Lists byColumn;
    std::vector<std::uint32_t>& start = byColumn.start;
    start.assign(static_cast<std::size_t>(problem.columns) + 1, 0);
    for (Index c : sides.items) ++start[static_cast<std::size_t>(c) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    // start[c + 1] is the end of list c; filling from the back leaves it at
    // the list's beginning, one place too far on.
    byColumn.items.resize(sides.items.size());
    for (std::size_t d = sides.size(); d-- > 0;)
        for (const Index* c = sides.begin(d); c != sides.end(d); ++c)
            byColumn.items[--start[static_cast<std::size_t>(*c) + 1]] = static_cast<Index>(d);
    for (std::size_t c = 0; c + 1 < start.size(); ++c) start[c] = start[c + 1];
    start.back() = static_cast<std::uint32_t>(byColumn.items.size());
    return byColumn;
}

}  // namespace

Lists dependenciesByLeftColumn(const Problem& problem) { return dependenciesByColumn(problem, problem.left); }

Lists dependenciesByRightColumn(const Problem& problem) { return dependenciesByColumn(problem, problem.right); }
