// The chase's input in numbers, shared by every fast engine: each distinct
// component as its distinct columns, each dependency as the columns its two
// sides name. Built once from the shared state; the engines read it only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

using Index = std::int32_t;

// A list of column lists in two flat arrays: list i is
// items[start[i] .. start[i + 1]). Offsets of four bytes: a list per column
// of a million columns is then 4 MB; more items than they reach (which no
// memory here would hold with the names they come from) count as memory
// exhausted.
struct Lists {
    std::vector<Index> items;
    std::vector<std::uint32_t> start{0};

    std::size_t size() const { return start.size() - 1; }
    const Index* begin(std::size_t i) const { return items.data() + start[i]; }
    const Index* end(std::size_t i) const { return items.data() + start[i + 1]; }
    std::size_t length(std::size_t i) const { return start[i + 1] - start[i]; }
    void close() {
        if (items.size() > UINT32_MAX) throw std::bad_alloc();
        start.push_back(static_cast<std::uint32_t>(items.size()));
    }
};

// Lists 0 .. keys - 1 filled by two calls of fill(put), which must make the
// same calls put(key, value), key < keys, both times: the first counts them,
// the second appends each value to list key, so each list keeps the order
// its values came in. Linear in keys and calls; the offsets are counted in
// place, one array of them.
template <class Fill>
Lists groupInto(std::size_t keys, Fill&& fill) {
    Lists lists;
    std::vector<std::uint32_t>& start = lists.start;
    // Counted one place on, start[key + 1] is list key's beginning once
    // summed, and its end once filled.
    start.assign(keys + 2, 0);
    std::uint64_t total = 0;
    fill([&](std::size_t key, Index) {
        ++start[key + 2];
        ++total;
    });
    if (total > UINT32_MAX) throw std::bad_alloc();
    for (std::size_t k = 2; k < start.size(); ++k) start[k] += start[k - 1];
    lists.items.resize(static_cast<std::size_t>(total));
    fill([&](std::size_t key, Index value) { lists.items[start[key + 1]++] = value; });
    start.pop_back();
    return lists;
}

// Names that name no column are left out: on the left they leave a cell that
// is empty in every row, on the right they change nothing. Two components
// with the same attributes are one row, and dependencies that can change
// nothing are dropped.
struct Problem {
    Index columns = 0;
    Lists rows;
    Lists left;
    Lists right;  // without the left columns, which would change nothing
    // Where each row and dependency comes from, for a certificate in the
    // input's own terms: the first component of each distinct row (an index
    // into dekk), the record of each kept dependency (an index into ff).
    std::vector<Index> component;
    std::vector<Index> record;
    // The row of every component, twins included: what is asked of the
    // components one by one (does the design keep a dependency?) names them
    // in the input's order.
    std::vector<Index> rowOfComponent;
    std::size_t dependencies() const { return left.size(); }
    // Rows, columns and every list item: what reading the input costs, in
    // units that work limits are counted in.
    std::uint64_t size() const {
        return rows.size() + static_cast<std::uint64_t>(columns) + rows.items.size() + left.items.size() +
               right.items.size();
    }
};

// Reads dekk, ff and columnNames, and takes componentColumns; for a run
// without records (NumberedRecords), takes the readers' numbers instead, so
// that such a run builds its problem once.
Problem buildProblem();

// For each column, the dependencies whose left side names it, and those whose
// right side does.
Lists dependenciesByLeftColumn(const Problem& problem);
Lists dependenciesByRightColumn(const Problem& problem);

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

// Each column's place in the order of the dependencies between columns:
// the strongly connected parts of the graph from each left column to its
// dependency and from a dependency to its right columns, numbered so that
// every edge between two parts goes to a higher number. Columns of one part
// share their number, and no two parts do. Linear in the dependencies' sizes.
std::vector<Index> columnRanks(const Problem& problem, const Lists& byLeft);

// The columns grouped by those numbers: list p of columns holds the columns
// of the p-th part in that order, and partOf each column's part.
struct ColumnParts {
    Lists columns;
    std::vector<Index> partOf;
};
ColumnParts columnParts(const std::vector<Index>& rank);

// One chase step in the problem's numbers: rows earlier and later agree on
// every left-side column of the dependency, given the steps before it, so
// their cells in each of its right-side columns are equated ("a" wins).
struct ChaseStep {
    Index dependency;
    Index earlier;
    Index later;
};
