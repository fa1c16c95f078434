#include "problem/problem.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>
#include <utility>

#include "container/hash_table.h"
#include "text/name_index.h"

namespace {

// The column of each of the dependencies' distinct names, or -1.
// Dependencies name few distinct attributes even where the relation has a
// million: their columns come from an index of their names alone and one
// pass over the attributes.
std::vector<Index> columnsOf(const NameNumbering& names, const std::vector<std::string>& attributes) {
    std::vector<Index> columns(names.size(), -1);
    if (names.size() == 0) return columns;
    for (std::size_t c = 0; c < attributes.size(); ++c) {
        const std::int64_t k = names.find(attributes[c]);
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

// The distinct rows, by their columns: row numbers and hashes, eight bytes
// a slot, sized once for every component (at most three quarters full). A
// node per row would cost five times that. Its slots are far apart in
// memory, so each lookup's slot is asked for a few rows ahead (prefetch)
// and the wait for it overlaps the rows between.
struct RowPolicy {
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    struct Slot {
        std::uint32_t row = kEmpty;
        std::uint32_t hash = 0;
    };
    struct Key {
        const Index* begin;
        const Index* end;
    };
    static constexpr TableGrowth kGrowth = kFixedSize;
    static bool isEmpty(const Slot& slot) { return slot.row == kEmpty; }
    static std::uint32_t hashOfSlot(const Slot& slot) { return slot.hash; }
    bool matches(const Slot& slot, std::uint32_t hash, const Key& key) const {
        return slot.hash == hash && std::equal(key.begin, key.end, rows->begin(slot.row), rows->end(slot.row));
    }
    const Lists* rows;
};

std::uint32_t rowHash(const Index* begin, const Index* end) { return SequenceHash().addAll(begin, end).value(); }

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
                   const NameNumbering& dependencyNames, const std::vector<std::string>& attributes) {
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
        HashTable<RowPolicy> seen(std::max<std::size_t>(64, components + components / 3 + 1),
                                  RowPolicy{&problem.rows});
        constexpr std::size_t kAhead = 16;
        std::uint32_t hashes[kAhead] = {};
        auto hashAhead = [&](std::size_t row) {
            const std::uint32_t h = rowHash(items.data() + start[row], items.data() + start[row + 1]);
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
            const auto found = seen.findOrAdd(h, RowPolicy::Key{items.data() + from, items.data() + to},
                                              RowPolicy::Slot{static_cast<std::uint32_t>(kept), h});
            const std::size_t row = found.first->row;
            if (found.second) {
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
    const std::vector<Index> columnOfName = columnsOf(dependencyNames, attributes);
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

}  // namespace

namespace {

// The problem of the numbers of a design: the lists of names are taken in
// place (moved in by a run that needs nothing else, copied for one that
// writes the design too).
Problem problemOf(std::vector<Index> componentColumns, const std::vector<std::uint32_t>& componentSizes,
                  std::vector<Index> leftNames, std::vector<Index> rightNames,
                  const std::vector<std::uint32_t>& leftSizes, const std::vector<std::uint32_t>& rightSizes,
                  const NameNumbering& dependencyNames, const std::vector<std::string>& attributes) {
    Problem problem;
    problem.columns = static_cast<Index>(attributes.size());
    problem.listedDependencies = leftSizes.size();
    problem.rows.items = std::move(componentColumns);
    problem.left.items = std::move(leftNames);
    problem.right.items = std::move(rightNames);
    checkOffsets(problem.rows.items.size());
    checkOffsets(problem.left.items.size());
    checkOffsets(problem.right.items.size());
    finishProblem(
        problem, componentSizes.size(), [&](std::size_t i) { return std::size_t{componentSizes[i]}; },
        leftSizes.size(), [&](std::size_t d) { return std::size_t{leftSizes[d]}; },
        [&](std::size_t d) { return std::size_t{rightSizes[d]}; }, dependencyNames, attributes);
    return problem;
}

}  // namespace

Problem takeProblem(DesignNumbers& numbers) {
    Problem problem = problemOf(std::move(numbers.componentColumns), numbers.componentSizes,
                                std::move(numbers.leftNames), std::move(numbers.rightNames), numbers.leftSizes,
                                numbers.rightSizes, numbers.dependencyNames, numbers.attributes);
    std::vector<std::string> attributes = std::move(numbers.attributes);
    numbers = DesignNumbers();
    numbers.attributes = std::move(attributes);
    return problem;
}

Problem buildProblem(const Design& design) {
    const DesignNumbers& numbers = design.numbers;
    return problemOf(numbers.componentColumns, numbers.componentSizes, numbers.leftNames, numbers.rightNames,
                     numbers.leftSizes, numbers.rightSizes, numbers.dependencyNames, numbers.attributes);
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

