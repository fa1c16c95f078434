// A hash index over a list of distinct names: from a name to its position in
// the list. The list stays the caller's; the index keeps only positions and
// hashes, eight bytes a slot, so a relation of a million attributes costs a
// few megabytes here instead of a heap node per name, and a probe or a
// rehash reads a name only when its hash matches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "container/hash_table.h"

class NameIndex {
public:
    // names must outlive the index and only grow; each name once. expected
    // names are indexed without growing the table.
    explicit NameIndex(const std::vector<std::string>& names, std::size_t expected = 0)
        : table_(0, Policy{&names}) {
        table_.reserve(std::max(expected, names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) add(i);
    }

    // The position of name in the list, or -1.
    std::int64_t find(std::string_view name) const {
        const Slot* slot = table_.find(hash(name), name);
        return slot ? std::int64_t{slot->at} : -1;
    }

    // Room for expected names without growing the table again.
    void reserve(std::size_t expected) { table_.reserve(expected); }

    // Asks the processor for the slot a lookup of name will read first, so
    // that a run of lookups waits for memory once rather than once each.
    void prefetch(std::string_view name) const { table_.prefetch(hash(name)); }

    // The list is now names, which holds what the old one held (it was
    // moved there).
    void rebind(const std::vector<std::string>& names) { table_.policy().names = &names; }

    // Forgets every name; for a list that has been emptied.
    void clear() { table_.reset(Policy::kGrowth.least); }

    // Indexes the name at position i of the list.
    void add(std::size_t i) {
        const std::vector<std::string>& names = *table_.policy().names;
        table_.add(Slot{static_cast<std::uint32_t>(i), hash(names[i])});
    }

private:
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    struct Slot {
        std::uint32_t at = kEmpty;
        std::uint32_t hash = 0;
    };
    // Each slot keeps its name's hash: a probe reads a name only when the
    // hashes match, and a regrowth reads none.
    struct Policy {
        using Slot = NameIndex::Slot;
        using Key = std::string_view;
        static constexpr TableGrowth kGrowth = kAtHalf;
        static bool isEmpty(const Slot& slot) { return slot.at == kEmpty; }
        static std::uint32_t hashOfSlot(const Slot& slot) { return slot.hash; }
        bool matches(const Slot& slot, std::uint32_t hash, std::string_view name) const {
            return slot.hash == hash && same((*names)[slot.at], name);
        }
        const std::vector<std::string>* names;
    };

    static std::uint32_t hash(std::string_view name) {
        SequenceHash h(name.size());
        std::size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, name.data() + i, 8);
            h.add(word);
        }
        // The last bytes in loads of a fixed size: attribute names are
        // mostly a few bytes, and a copy of a variable length is a call.
        const char* rest = name.data() + i;
        const std::size_t left = name.size() - i;
        std::uint64_t tail = 0;
        if (left >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, rest, 4);
            std::memcpy(&last, rest + left - 4, 4);
            tail = (static_cast<std::uint64_t>(first) << 32) | last;
        } else if (left > 0) {
            tail = (static_cast<std::uint64_t>(static_cast<unsigned char>(rest[0])) << 16) |
                   (static_cast<std::uint64_t>(static_cast<unsigned char>(rest[left / 2])) << 8) |
                   static_cast<unsigned char>(rest[left - 1]);
        }
        return h.add(tail).value();
    }

    // Equal names. Short ones, as most attribute names are, by loads of a
    // fixed size that together cover every byte, since a comparison of a
    // variable length is a call.
    static bool same(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        if (n > 8) return std::memcmp(a.data(), b.data(), n) == 0;
        if (n >= 4) {
            std::uint32_t a0, a1, b0, b1;
            std::memcpy(&a0, a.data(), 4);
            std::memcpy(&a1, a.data() + n - 4, 4);
            std::memcpy(&b0, b.data(), 4);
            std::memcpy(&b1, b.data() + n - 4, 4);
            return ((a0 ^ b0) | (a1 ^ b1)) == 0;
        }
        if (n == 0) return true;
        return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    }

    HashTable<Policy> table_;
};

// Numbers for names, 0, 1, ... in order of first appearance: the names and
// their index together.
class NameNumbering {
public:
    NameNumbering() : index_(names_) {}
    NameNumbering(const NameNumbering&) = delete;
    NameNumbering& operator=(const NameNumbering&) = delete;
    NameNumbering(NameNumbering&& other) noexcept
        : names_(std::move(other.names_)), index_(std::move(other.index_)) {
        index_.rebind(names_);
    }
    NameNumbering& operator=(NameNumbering&& other) noexcept {
        names_ = std::move(other.names_);
        index_ = std::move(other.index_);
        index_.rebind(names_);
        return *this;
    }

    std::int32_t number(std::string_view name) {
        const std::int64_t k = index_.find(name);
        if (k >= 0) return static_cast<std::int32_t>(k);
        names_.emplace_back(name);
        index_.add(names_.size() - 1);
        return static_cast<std::int32_t>(names_.size() - 1);
    }
    // The number of name, or -1.
    std::int64_t find(std::string_view name) const { return index_.find(name); }
    std::size_t size() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }

    void clear() {
        std::vector<std::string>().swap(names_);
        index_.clear();
    }

private:
    std::vector<std::string> names_;
    NameIndex index_;
};
