// Many short lists in two arrays: list i is items[start[i] .. start[i + 1]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace checker {

template <class Item>
struct Lists {
    std::vector<std::size_t> start{0};
    std::vector<Item> items;

    std::size_t size() const { return start.size() - 1; }
    std::size_t length(std::size_t i) const { return start[i + 1] - start[i]; }
    const Item* begin(std::size_t i) const { return items.data() + start[i]; }
    const Item* end(std::size_t i) const { return items.data() + start[i + 1]; }

    // Ends the list that the items pushed since the last close make up.
    void close() { start.push_back(items.size()); }
};

// For each of keys values, the numbers of the lists that hold it, in
// increasing order.
template <class Item>
Lists<std::uint32_t> holders(const Lists<Item>& lists, std::size_t keys) {
    Lists<std::uint32_t> index;
    index.start.assign(keys + 1, 0);
    for (const Item item : lists.items) ++index.start[static_cast<std::size_t>(item) + 1];
    for (std::size_t k = 0; k < keys; ++k) index.start[k + 1] += index.start[k];
    index.items.resize(index.start.back());
    std::vector<std::size_t> next(index.start.begin(), index.start.end() - 1);
    for (std::size_t i = 0; i < lists.size(); ++i)
        for (const Item* item = lists.begin(i); item != lists.end(i); ++item)
            index.items[next[static_cast<std::size_t>(*item)]++] = static_cast<std::uint32_t>(i);
    return index;
}

}  // namespace checker
