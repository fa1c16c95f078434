#include "chase/problem.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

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

// The distinct rows, by their columns: an open-addressing table of row
// numbers and hashes, eight bytes a slot, sized once for every component
// (at most three quarters full). A node per row would cost five times that.
// Its slots are far apart in memory, so each lookup's slot is asked for a
// few rows ahead (prefetch) and the wait for it overlaps the rows between.
class RowTable {
public:
    RowTable(const Lists& rows, std::size_t expected) : rows_(rows) {
        std::size_t slots = 64;
        while (3 * slots < 4 * expected) slots *= 2;
        slots_.assign(slots, Slot{});
    }

    static std::uint32_t hash(const Index* begin, const Index* end) {
        std::uint64_t h = 1469598103934665603ULL;
        for (const Index* c = begin; c != end; ++c) h = (h ^ static_cast<std::uint64_t>(*c)) * 1099511628211ULL;
        h ^= h >> 32;
        return static_cast<std::uint32_t>(h * 0x9E3779B97F4A7C15ULL >> 32);
    }

    void prefetch(std::uint32_t h) const {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
#else
        (void)h;
#endif
    }

    // The kept row with the columns [begin, end) of hash h, or, when there
    // is none, next, which is then kept. At most expected rows are kept.
    std::size_t insert(const Index* begin, const Index* end, std::uint32_t h, std::size_t next) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            Slot& slot = slots_[s];
            if (slot.row == kEmpty) {
                slot = Slot{static_cast<std::uint32_t>(next), h};
                return next;
            }
            if (slot.hash == h && std::equal(begin, end, rows_.begin(slot.row), rows_.end(slot.row)))
                return slot.row;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    struct Slot {
        std::uint32_t row = kEmpty;
        std::uint32_t hash = 0;
    };

    const Lists& rows_;
    std::vector<Slot> slots_;
};

// Room for what a list will hold at most, so that it never grows by doubling
// (which holds the old array and the new one at once); and, once filled,
// what was reserved in vain given back where it is more than an eighth.
void trim(std::vector<Index>& items) {
    if (items.capacity() - items.size() > items.capacity() / 8) items.shrink_to_fit();
}
void trim(std::vector<std::uint32_t>& items) {
    if (items.capacity() - items.size() > items.capacity() / 8) items.shrink_to_fit();
}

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
    const std::size_t components = std::min(static_cast<std::size_t>(dekNum > 0 ? dekNum : 0), dekk.size());
    {
        std::size_t names = 0;
        for (std::size_t i = 0; i < components; ++i) names += dekk[i].columns.size();
        problem.rows.items.reserve(names);
        problem.rows.start.reserve(components + 1);
        problem.component.reserve(components);
        problem.rowOfComponent.reserve(components);
    }
    // Every component's row first, then the repeats taken out in place: a
    // row kept moves down over the ones dropped before it, so what is still
    // to be looked at is never overwritten.
    for (std::size_t i = 0; i < components; ++i) {
        appendColumns(dekk[i].columns, inOrder, problem.rows.items);
        problem.rows.close();
    }
    {
        RowTable seen(problem.rows, components);
        std::vector<Index>& items = problem.rows.items;
        std::vector<std::uint32_t>& start = problem.rows.start;
        constexpr std::size_t kAhead = 16;
        std::uint32_t hashes[kAhead] = {};
        auto hashAhead = [&](std::size_t row) {
            const std::uint32_t h = RowTable::hash(items.data() + start[row], items.data() + start[row + 1]);
            hashes[row % kAhead] = h;
            seen.prefetch(h);
        };
        for (std::size_t row = 0; row < components && row < kAhead; ++row) hashAhead(row);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < components; ++i) {
            const std::uint32_t from = start[i];
            const std::uint32_t to = start[i + 1];
            const std::uint32_t h = hashes[i % kAhead];
            if (i + kAhead < components) hashAhead(i + kAhead);
            const std::size_t row = seen.insert(items.data() + from, items.data() + to, h, kept);
            if (row == kept) {
                const std::uint32_t at = start[kept];
                if (at != from) std::copy(items.begin() + from, items.begin() + to, items.begin() + at);
                start[kept + 1] = at + (to - from);
                problem.component.push_back(static_cast<Index>(i));
                ++kept;
            }
            problem.rowOfComponent.push_back(static_cast<Index>(row));
        }
        items.resize(start[kept]);
        start.resize(kept + 1);
    }
    trim(problem.rows.items);
    trim(problem.rows.start);
    trim(problem.component);

    std::vector<Index> right;
    const std::size_t dependencies = std::min(static_cast<std::size_t>(ffNum > 0 ? ffNum : 0), ff.size());
    {
        std::size_t leftNames = 0;
        std::size_t rightNames = 0;
        for (std::size_t d = 0; d < dependencies; ++d) {
            leftNames += ff[d].left.size();
            rightNames += ff[d].right.size();
        }
        problem.left.items.reserve(leftNames);
        problem.right.items.reserve(rightNames);
        problem.left.start.reserve(dependencies + 1);
        problem.right.start.reserve(dependencies + 1);
        problem.record.reserve(dependencies);
    }
    for (std::size_t d = 0; d < dependencies; ++d) {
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
    trim(problem.left.items);
    trim(problem.right.items);
    trim(problem.left.start);
    trim(problem.right.start);
    trim(problem.record);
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
