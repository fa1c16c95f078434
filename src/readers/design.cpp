#include "readers/design.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Room for one more item of a list whose length is known only once its
// block has ended. Growing four times at a time moves an item about a third
// of a time on average instead of once, and the memory of the moves is a
// third of what doubling writes; what is reserved and not yet used is never
// written, so it takes no memory of the machine's.
template <class Item>
void reserveOneMore(std::vector<Item>& items) {
    if (items.size() == items.capacity()) items.reserve(std::max<std::size_t>(256, 4 * items.capacity()));
}

template <class Item>
void pushBack(std::vector<Item>& items, Item item) {
    reserveOneMore(items);
    items.push_back(item);
}

// Records and their names are counted in 32 bits: a design beyond that is
// beyond what memory holds of its names.
std::uint32_t countOf(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
    return static_cast<std::uint32_t>(count);
}

}  // namespace

NumbersReader::NumbersReader(DesignNumbers& numbers) : numbers_(numbers), attributeIndex_(numbers.attributes) {}

void NumbersReader::componentLine(std::string_view line) {
    forEachPiece(line, [&](std::string_view piece) { component(piece); });
}

void NumbersReader::component(std::string_view piece) {
    std::size_t names = 0;
    forEachName(piece, [&](std::string_view name) {
        std::int64_t column = attributeIndex_.find(name);
        if (column < 0) {
            reserveOneMore(numbers_.attributes);
            numbers_.attributes.emplace_back(name);
            attributeIndex_.add(numbers_.attributes.size() - 1);
            column = static_cast<std::int64_t>(numbers_.attributes.size() - 1);
        }
        pushBack(numbers_.componentColumns, static_cast<std::int32_t>(column));
        ++names;
    });
    pushBack(numbers_.componentSizes, countOf(names));
    countOf(numbers_.componentSizes.size());
}

void NumbersReader::componentsEnd() {
    // The attributes are all known: their index is not needed any more.
    attributeIndex_.clear();
}

void NumbersReader::dependencyLine(std::string_view line) {
    forEachPiece(line, [&](std::string_view piece) { dependency(sidesOf(piece)); });
}

void NumbersReader::dependency(const DependencySides& sides) {
    auto side = [&](std::string_view list, std::vector<std::int32_t>& names, std::vector<std::uint32_t>& sizes) {
        std::size_t count = 0;
        if (sides.arrow) {
            forEachName(list, [&](std::string_view name) {
                pushBack(names, numbers_.dependencyNames.number(name));
                ++count;
            });
        }
        pushBack(sizes, countOf(count));
    };
    side(sides.left, numbers_.leftNames, numbers_.leftSizes);
    side(sides.right, numbers_.rightNames, numbers_.rightSizes);
    countOf(numbers_.leftSizes.size());
}

DesignReader::DesignReader(Design& design) : NumbersReader(design.numbers), design_(design) {}

void DesignReader::componentLine(std::string_view line) {
    forEachPiece(line, [&](std::string_view piece) {
        reserveOneMore(design_.components);
        design_.components.push_back(NameArray::split(piece, kNameSeparator, design_.names));
    });
    NumbersReader::componentLine(line);
}

void DesignReader::dependencyLine(std::string_view line) {
    forEachPiece(line, [&](std::string_view piece) {
        const DependencySides sides = sidesOf(piece);
        Dependency dependency;
        if (sides.arrow) {
            dependency.left = NameArray::split(sides.left, kNameSeparator, design_.names);
            dependency.right = NameArray::split(sides.right, kNameSeparator, design_.names);
        }
        reserveOneMore(design_.dependencies);
        design_.dependencies.push_back(std::move(dependency));
    });
    NumbersReader::dependencyLine(line);
}
