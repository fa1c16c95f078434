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

class NameIndex {
public:
    // names must outlive the index and only grow; each name once. expected
    // names are indexed without growing the table.
    explicit NameIndex(const std::vector<std::string>& names, std::size_t expected = 0) : names_(&names) {
        std::size_t slots = 64;
        while (slots < 2 * std::max(expected, names.size())) slots *= 2;
        slots_.assign(slots, Slot{});
        for (std::size_t i = 0; i < names.size(); ++i) add(i);
    }

    // The position of name in the list, or -1.
    std::int64_t find(std::string_view name) const {
        if (slots_.empty()) return -1;
        const std::size_t mask = slots_.size() - 1;
        const std::uint32_t h = hash(name);
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            const Slot& slot = slots_[s];
            if (slot.at == kEmpty) return -1;
            if (slot.hash == h && same((*names_)[slot.at], name)) return slot.at;
        }
    }

    // Room for expected names without growing the table again.
    void reserve(std::size_t expected) {
        if (2 * expected <= slots_.size()) return;
        std::size_t slots = slots_.size();
        while (slots < 2 * expected) slots *= 2;
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(slots, Slot{});
        for (const Slot& slot : old)
            if (slot.at != kEmpty) place(slot);
    }

    // Asks the processor for the slot a lookup of name will read first, so
    // that a run of lookups waits for memory once rather than once each.
    void prefetch(std::string_view name) const {
#if defined(__GNUC__) || defined(__clang__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash(name) & (slots_.size() - 1)]);
#else
        (void)name;
#endif
    }

    // The list is now names, which holds what the old one held (it was
    // moved there).
    void rebind(const std::vector<std::string>& names) { names_ = &names; }

    // Forgets every name; for a list that has been emptied.
    void clear() {
        std::vector<Slot>(64).swap(slots_);
        count_ = 0;
    }

    // Indexes the name at position i of the list.
    void add(std::size_t i) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        place(Slot{static_cast<std::uint32_t>(i), hash((*names_)[i])});
        ++count_;
    }

private:
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    struct Slot {
        std::uint32_t at = kEmpty;
        std::uint32_t hash = 0;  // its low bits place it: tables stay below 2^32 slots
    };

    static std::uint32_t hash(std::string_view name) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ name.size();
        std::size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, name.data() + i, 8);
            h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 29;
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
        h = (h ^ tail) * 0x94D049BB133111EBULL;
        return static_cast<std::uint32_t>((h ^ (h >> 31)) >> 32);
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

    void place(const Slot& slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = slot.hash & mask;
        while (slots_[s].at != kEmpty) s = (s + 1) & mask;
        slots_[s] = slot;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.at != kEmpty) place(slot);
    }

    const std::vector<std::string>* names_;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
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
