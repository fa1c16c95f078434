#include "chase/problem.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>
#include <utility>

#include "state/globals.h"
#include "text/name_index.h"

namespace {

// The columns of the components' names when the readers have not left them
// in componentColumns. The names, read in order, meet the columns in the
// order of columnNames, so a name that is the next column's is that column,
// without hashing; an index of all columns is built only once a name comes
// again.
class ComponentColumns {
public:
    Index operator()(std::string_view name) {
        if (next_ < columnNames.size() && columnNames[next_] == name) return static_cast<Index>(next_++);
        if (!index_) index_ = std::make_unique<NameIndex>(columnNames);
        return static_cast<Index>(index_->find(name));
    }

private:
    std::size_t next_ = 0;
    std::unique_ptr<NameIndex> index_;
};

// The column of each of the dependencies' distinct names, or -1.
// Dependencies name few distinct attributes even where the relation has a
// million: their columns come from an index of their names alone and one
// pass over columnNames.
std::vector<Index> columnsOf(const NameNumbering& names) {
    std::vector<Index> columns(names.size(), -1);
    if (names.size() == 0) return columns;
    for (std::size_t c = 0; c < columnNames.size(); ++c) {
        const std::int64_t k = names.find(columnNames[c]);
        if (k >= 0) columns[static_cast<std::size_t>(k)] = static_cast<Index>(c);
    }
    return columns;
}

// Sorts items[from, to) and moves its distinct values down to items[at, ...),
// at <= from; returns the end of what was written.
std::size_t sortDistinctTo(std::vector<Index>& items, std::size_t from, std::size_t to, std::size_t at) {
    const auto begin = items.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(to);
    std::sort(begin, end);
    const auto last = std::unique(begin, end);
    const auto out = items.begin() + static_cast<std::ptrdiff_t>(at);
    if (out != begin) std::copy(begin, last, out);
    return at + static_cast<std::size_t>(last - begin);
}

void checkOffsets(std::size_t items) {
    if (items > UINT32_MAX) throw std::bad_alloc();  // as Lists::close
}

// The distinct rows, by their columns: an open-addressing table of row
// numbers and hashes, eight bytes a slot, sized once for every component
// (at most three quarters full). A node per row would cost five times that.
// Its slots are far apart in memory, so each lookup's slot is asked for a
// few rows ahead (prefetch) and the wait for it overlaps the rows between.
class RowTable {
public:
    RowTable(const Lists& rows, std::size_t expected) : rows_(rows) {
        // Any number of slots: a hash's place is its fraction of them.
        slots_.assign(std::max<std::size_t>(64, expected + expected / 3 + 1), Slot{});
    }

    static std::uint32_t hash(const Index* begin, const Index* end) {
        std::uint64_t h = 1469598103934665603ULL;
        for (const Index* c = begin; c != end; ++c) h = (h ^ static_cast<std::uint64_t>(*c)) * 1099511628211ULL;
        h ^= h >> 32;
        return static_cast<std::uint32_t>(h * 0x9E3779B97F4A7C15ULL >> 32);
    }

    void prefetch(std::uint32_t h) const {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&slots_[place(h)]);
#else
        (void)h;
#endif
    }

    // The kept row with the columns [begin, end) of hash h, or, when there
    // is none, next, which is then kept. At most expected rows are kept.
    std::size_t insert(const Index* begin, const Index* end, std::uint32_t h, std::size_t next) {
        for (std::size_t s = place(h);; s = s + 1 == slots_.size() ? 0 : s + 1) {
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

    std::size_t place(std::uint32_t h) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(h) * slots_.size()) >> 32);
    }

    const Lists& rows_;
    std::vector<Slot> slots_;
};

// Room for what a list will hold at most, so that it never grows by doubling
// (which holds the old array and the new one at once); and, once filled,
// what was reserved in vain given back where it is more than a quarter (a
// copy, which for less would cost more than it gives).
template <class Item>
void trim(std::vector<Item>& items) {
    if (items.capacity() - items.size() > items.capacity() / 4) items.shrink_to_fit();
}

}  // namespace

namespace {

// The problem from its numbers: problem.rows.items holds each component's
// columns, componentSize(i) of them for component i, and problem.left.items
// and problem.right.items each dependency's names on each side, as numbers
// of dependencyNames, leftSize(d) and rightSize(d) of them. Each list is
// sorted and moved down over what is dropped in place.
template <class ComponentSize, class LeftSize, class RightSize>
void finishProblem(Problem& problem, std::size_t components, ComponentSize&& componentSize,
                   std::size_t dependencies, LeftSize&& leftSize, RightSize&& rightSize,
                   const NameNumbering& dependencyNames) {
    std::vector<Index>& items = problem.rows.items;
    std::vector<std::uint32_t>& start = problem.rows.start;
    problem.rows.start.reserve(components + 1);
    problem.component.reserve(components);
    problem.rowOfComponent.reserve(components);
    {
        std::size_t from = 0;
        for (std::size_t i = 0; i < components; ++i) {
            const std::size_t to = from + componentSize(i);
            start.push_back(static_cast<std::uint32_t>(sortDistinctTo(items, from, to, start.back())));
            from = to;
        }
        items.resize(start.back());
    }
    // Two components with the same attributes give two rows that map onto
    // each other, and a tableau with one of them removed is an equivalent
    // query; the verdict does not change, and many repeated components cost
    // nothing. A row kept moves down over the ones dropped before it, so
    // what is still to be looked at is never overwritten.
    {
        RowTable seen(problem.rows, components);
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

    // The dependencies: each side's columns, sorted and moved down over what
    // was dropped (names of no column, repeats, dependencies that change
    // nothing).
    std::vector<Index>& left = problem.left.items;
    std::vector<Index>& rightItems = problem.right.items;
    problem.left.start.reserve(dependencies + 1);
    problem.right.start.reserve(dependencies + 1);
    problem.record.reserve(dependencies);
    const std::vector<Index> columnOfName = columnsOf(dependencyNames);
    auto toColumns = [&](std::vector<Index>& side, std::size_t from, std::size_t to) {
        std::size_t kept = from;
        for (std::size_t k = from; k < to; ++k) {
            const Index column = columnOfName[static_cast<std::size_t>(side[k])];
            if (column >= 0) side[kept++] = column;
        }
        return kept;
    };
    std::vector<Index> right;
    std::size_t leftFrom = 0;
    std::size_t rightFrom = 0;
    for (std::size_t d = 0; d < dependencies; ++d) {
        const std::size_t leftTo = leftFrom + leftSize(d);
        const std::size_t rightTo = rightFrom + rightSize(d);
        const std::size_t leftAt = problem.left.start.back();
        const std::size_t leftEnd = sortDistinctTo(left, leftFrom, toColumns(left, leftFrom, leftTo), leftAt);
        right.assign(rightItems.begin() + static_cast<std::ptrdiff_t>(rightFrom),
                     rightItems.begin() + static_cast<std::ptrdiff_t>(toColumns(rightItems, rightFrom, rightTo)));
        leftFrom = leftTo;
        rightFrom = rightTo;
        std::sort(right.begin(), right.end());
        right.erase(std::unique(right.begin(), right.end()), right.end());
        // Without the left columns, which would change nothing. What is
        // written lies before what is still to be read.
        const auto rightAt = rightItems.begin() + static_cast<std::ptrdiff_t>(problem.right.start.back());
        const auto rightEnd =
            std::set_difference(right.begin(), right.end(), left.begin() + static_cast<std::ptrdiff_t>(leftAt),
                                left.begin() + static_cast<std::ptrdiff_t>(leftEnd), rightAt);
        if (rightEnd == rightAt) continue;  // changes nothing
        problem.left.start.push_back(static_cast<std::uint32_t>(leftEnd));
        problem.right.start.push_back(static_cast<std::uint32_t>(rightEnd - rightItems.begin()));
        problem.record.push_back(static_cast<Index>(d));
    }
    left.resize(problem.left.start.back());
    rightItems.resize(problem.right.start.back());
    trim(problem.left.items);
    trim(problem.right.items);
    trim(problem.left.start);
    trim(problem.right.start);
    trim(problem.record);
}

std::size_t countOf(std::int32_t records, std::size_t kept) {
    return std::min(static_cast<std::size_t>(records > 0 ? records : 0), kept);
}

}  // namespace

Problem buildProblem() {
    Problem problem;
    problem.columns = static_cast<Index>(columnNames.size());

    if (numbered.used) {
        // A run without records: the readers' numbers are taken as they are.
        const std::size_t components = countOf(dekNum, numbered.componentSizes.size());
        const std::size_t dependencies =
            countOf(ffNum, std::min(numbered.leftSizes.size(), numbered.rightSizes.size()));
        problem.rows.items = std::move(componentColumns);
        problem.left.items = std::move(numbered.leftNames);
        problem.right.items = std::move(numbered.rightNames);
        checkOffsets(problem.rows.items.size());
        checkOffsets(problem.left.items.size());
        checkOffsets(problem.right.items.size());
        const std::vector<std::uint32_t>& sizes = numbered.componentSizes;
        const std::vector<std::uint32_t>& leftSizes = numbered.leftSizes;
        const std::vector<std::uint32_t>& rightSizes = numbered.rightSizes;
        finishProblem(
            problem, components, [&](std::size_t i) { return std::size_t{sizes[i]}; }, dependencies,
            [&](std::size_t d) { return std::size_t{leftSizes[d]}; },
            [&](std::size_t d) { return std::size_t{rightSizes[d]}; }, numbered.dependencyNames);
        componentColumns = std::vector<Index>();
        numbered.clear();
        return problem;
    }

    const std::size_t components = countOf(dekNum, dekk.size());
    std::size_t names = 0;
    for (std::size_t i = 0; i < components; ++i) names += dekk[i].columns.size();
    checkOffsets(names);
    // The columns of each component's names that name one, and how many.
    std::vector<std::uint32_t> found;
    if (componentColumns.size() == names) {
        // The readers' columns, one for each name, become the rows in place.
        problem.rows.items = std::move(componentColumns);
        componentColumns = std::vector<Index>();
    } else {
        problem.rows.items.reserve(names);
        found.reserve(components);
        ComponentColumns columnOf;
        for (std::size_t i = 0; i < components; ++i) {
            const std::size_t before = problem.rows.items.size();
            for (const std::string_view name : dekk[i].columns) {
                const Index column = columnOf(name);
                if (column >= 0) problem.rows.items.push_back(column);
            }
            found.push_back(static_cast<std::uint32_t>(problem.rows.items.size() - before));
        }
    }

    // Each dependency name's number, in the place its column will take.
    const std::size_t dependencies = countOf(ffNum, ff.size());
    {
        std::size_t leftNames = 0;
        std::size_t rightNames = 0;
        for (std::size_t d = 0; d < dependencies; ++d) {
            leftNames += ff[d].left.size();
            rightNames += ff[d].right.size();
        }
        checkOffsets(leftNames);
        checkOffsets(rightNames);
        problem.left.items.reserve(leftNames);
        problem.right.items.reserve(rightNames);
    }
    NameNumbering dependencyNames;
    for (std::size_t d = 0; d < dependencies; ++d) {
        for (const std::string_view name : ff[d].left) problem.left.items.push_back(dependencyNames.number(name));
        for (const std::string_view name : ff[d].right) problem.right.items.push_back(dependencyNames.number(name));
    }
    finishProblem(
        problem, components,
        [&](std::size_t i) { return found.empty() ? dekk[i].columns.size() : std::size_t{found[i]}; }, dependencies,
        [&](std::size_t d) { return ff[d].left.size(); }, [&](std::size_t d) { return ff[d].right.size(); },
        dependencyNames);
    return problem;
}

namespace {

// For each column, the dependencies whose side names it, in increasing
// order.
Lists dependenciesByColumn(const Problem& problem, const Lists& sides) {
    return groupInto(static_cast<std::size_t>(problem.columns), [&](auto&& put) {
        for (std::size_t d = 0; d < sides.size(); ++d)
            for (const Index* c = sides.begin(d); c != sides.end(d); ++c)
                put(static_cast<std::size_t>(*c), static_cast<Index>(d));
    });
}

}  // namespace

Lists dependenciesByLeftColumn(const Problem& problem) { return dependenciesByColumn(problem, problem.left); }

Lists dependenciesByRightColumn(const Problem& problem) { return dependenciesByColumn(problem, problem.right); }

RightColumns::RightColumns(const Problem& problem) : named_(static_cast<std::size_t>(problem.columns), 0) {
    for (const Index y : problem.right.items) {
        std::uint8_t& named = named_[static_cast<std::size_t>(y)];
        count_ += named == 0;
        named = 1;
    }
}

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
