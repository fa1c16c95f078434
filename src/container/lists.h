// A list of lists of indices in two flat arrays: list i is items[start[i] ..
// start[i + 1]). A list per column of a million columns is then 4 MB of
// offsets, not a million heap blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

using Index = std::int32_t;

// Indices lying one after another somewhere else, read in place.
struct IndexSpan {
    const Index* first;
    const Index* last;
    const Index* begin() const { return first; }
    const Index* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

// Offsets of four bytes; more items than they reach (which no memory here
// would hold with the names they come from) count as memory exhausted.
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
