// The checker's own reading of an input file, written from the format the
// README describes, so that a fault in the tool's reader is not one the
// checker shares.
//
// Lines are cut at line feeds; one carriage return before a line feed, or at
// the very end, is dropped; the UTF-8 byte order mark at the very start is
// no part of the first line; blanks and tabs are removed. The lines up to
// the first one that is then empty list the components, the lines after it
// the dependencies (empty ones skipped). ';' cuts a line into records, ','
// a side into names; a dependency splits at its last "->" with at least one
// byte after it, and a record without one has two empty sides. Every other
// byte, NUL and 0xE9 included, is a byte of a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists.h"

namespace checker {

using Column = std::uint32_t;

// The relation's attributes: names in order of first appearance, the index
// of a name being its column, found by open addressing over their hashes.
class Attributes {
public:
    static constexpr Column kNone = ~Column{0};

    // The column of name, or kNone.
    Column find(std::string_view name) const;
    // The column of name, the next one if it had none.
    Column add(std::string_view name);

    const std::vector<std::string_view>& names() const { return names_; }
    std::size_t size() const { return names_.size(); }
    std::string_view operator[](Column column) const { return names_[column]; }

private:
    void grow();

    std::vector<std::string_view> names_;
    std::vector<Column> slots_;  // column + 1, 0 for a free slot
};

struct Input {
    // The bytes of every line without its blanks and tabs: every name below
    // is a view into it (a vector, whose bytes stay where they are when the
    // Input moves).
    std::vector<char> text;
    Attributes attributes;
    // Per component and per side of a dependency: the names as listed, and
    // the columns they name (sorted, distinct; a name that is no attribute
    // names none).
    Lists<std::string_view> componentNames, leftNames, rightNames;
    Lists<Column> components, left, right;

    // The file's bytes, and where each of its lines stands in them (without
    // its line feed, the carriage return before it and, on the first line,
    // the byte order mark), as the notes on the input count them: a line
    // feed ends a line, and an empty file has one line.
    std::vector<char> bytes;
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // offset, length

    std::string_view line(std::size_t number) const {
        const auto [at, length] = lines[number - 1];
        return std::string_view(bytes.data() + at, length);
    }

    std::size_t columns() const { return attributes.size(); }
    std::size_t componentCount() const { return components.size(); }
    std::size_t dependencyCount() const { return left.size(); }
};

// The records of an input file's bytes; nothing for a file that starts with
// a UTF-16 byte order mark, which the tool refuses to read.
std::optional<Input> readInput(std::string_view bytes);

constexpr std::string_view kUtf16Refused = "the input starts with a UTF-16 byte order mark; lossless does not read it";

}  // namespace checker
