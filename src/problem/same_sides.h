// Dependencies grouped by their sides: those with one left side (or one
// left side and one right side) are a group, known by its first
// dependency. The full fixpoint leaves out a dependency the same as an
// earlier one and takes the dependencies of a left side as one, and
// preservation's test runs once for each left side: each finds its groups
// here, in one pass that hashes a dependency's sides once and reads them
// where they lie.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "container/hash_table.h"
#include "problem/problem.h"

// What a group shares: the left side, or both sides.
enum class Sides { kLeft, kBoth };

class SameSides {
public:
    // For at most most dependencies, each given to groupOf once: a table
    // of twice as many slots, never grown.
    SameSides(const Problem& problem, std::size_t most, Sides sides)
        : table_(2 * most + 1, Policy{&problem, &firsts_, sides == Sides::kBoth}) {}
    SameSides(const SameSides&) = delete;
    SameSides& operator=(const SameSides&) = delete;

    // The group of dependency d; a new one, numbered as many as there were,
    // when no dependency before it has its sides.
    Index groupOf(std::size_t d) {
        const auto found = table_.findOrAdd(table_.policy().hashOf(d), d, Slot{static_cast<Index>(firsts_.size())});
        if (found.second) firsts_.push_back(static_cast<Index>(d));
        return found.first->group;
    }
    // Each group's first dependency, by the group's number.
    const std::vector<Index>& firsts() const { return firsts_; }
    // The same, taken once every dependency has its group.
    std::vector<Index> takeFirsts() { return std::move(firsts_); }

private:
    struct Slot {
        Index group = -1;
    };
    // A slot holds a group's number; its hash is its first dependency's.
    struct Policy {
        using Slot = SameSides::Slot;
        using Key = std::size_t;  // a dependency
        static constexpr TableGrowth kGrowth = kFixedSize;
        static bool isEmpty(Slot slot) { return slot.group < 0; }
        std::uint32_t hashOfSlot(Slot slot) const { return hashOf(first(slot)); }
        bool matches(Slot slot, std::uint32_t, std::size_t d) const {
            const std::size_t other = first(slot);
            return same(problem->left, d, other) && (!both || same(problem->right, d, other));
        }

        std::uint32_t hashOf(std::size_t d) const {
            SequenceHash hash;
            hash.addAll(problem->left.begin(d), problem->left.end(d));
            // Where the left side ends: no column is as large.
            if (both) hash.add(std::uint64_t{1} << 32).addAll(problem->right.begin(d), problem->right.end(d));
            return hash.value();
        }
        std::size_t first(Slot slot) const {
            return static_cast<std::size_t>((*firsts)[static_cast<std::size_t>(slot.group)]);
        }
        static bool same(const Lists& side, std::size_t a, std::size_t b) {
            return std::equal(side.begin(a), side.end(a), side.begin(b), side.end(b));
        }

        const Problem* problem;
        const std::vector<Index>* firsts;
        bool both;
    };

    std::vector<Index> firsts_;
    HashTable<Policy> table_;
};
