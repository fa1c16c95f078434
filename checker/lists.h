// Many short lists in two arrays: list i is items[start[i] .. start[i + 1]).
#pragma once

#include <cstddef>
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

}  // namespace checker
