// What a reader returns: the design the input states, as values that own
// what was read.
//
// DesignNumbers is what the chase needs of it: every name as a number,
// made while the lines are read. Design adds the names themselves, which
// the report and the page write. The tool's own run needs the verdict
// alone, so it keeps the numbers only (NumbersReader): a fraction of the
// names' memory, made at a fraction of their cost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/block_syntax.h"
#include "text/name_array.h"
#include "text/name_index.h"

struct DesignNumbers {
    // The relation's attributes, each once, in order of first appearance:
    // the tableau's columns.
    std::vector<std::string> attributes;
    // The column of every name of every component, component after
    // component, and how many names each component has.
    std::vector<std::int32_t> componentColumns;
    std::vector<std::uint32_t> componentSizes;
    // The dependencies' names, each once, and each dependency's names on
    // each side as their numbers there, dependency after dependency, with
    // how many each side has (none for a piece without an arrow).
    NameNumbering dependencyNames;
    std::vector<std::int32_t> leftNames;
    std::vector<std::int32_t> rightNames;
    std::vector<std::uint32_t> leftSizes;
    std::vector<std::uint32_t> rightSizes;

    std::size_t components() const { return componentSizes.size(); }
    std::size_t dependencies() const { return leftSizes.size(); }
};

struct Dependency {
    NameArray left;
    NameArray right;
};

struct Design {
    Design() = default;
    Design(Design&&) = default;
    // Assigned member by member, the pool would go before the name arrays
    // whose blocks it holds.
    Design& operator=(Design&&) = delete;

    // First, so that it goes after the name arrays whose blocks it holds.
    NamePool names;
    std::vector<NameArray> components;  // each component's names, as listed
    std::vector<Dependency> dependencies;
    DesignNumbers numbers;

    const std::vector<std::string>& attributes() const { return numbers.attributes; }
};

// The numbers of a design, line by line.
class NumbersReader : public BlockSink {
public:
    explicit NumbersReader(DesignNumbers& numbers);
    void componentLine(std::string_view line) override;
    void componentsEnd() override;
    void dependencyLine(std::string_view line) override;

private:
    // Numbers one component piece's names; its names are its separators
    // plus one.
    void component(std::string_view piece);
    void dependency(const DependencySides& sides);

    DesignNumbers& numbers_;
    NameIndex attributeIndex_;
};

// The whole design, names and numbers, line by line.
class DesignReader : public NumbersReader {
public:
    explicit DesignReader(Design& design);
    void componentLine(std::string_view line) override;
    void dependencyLine(std::string_view line) override;

private:
    Design& design_;
};
