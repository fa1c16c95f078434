// One open-addressing hash table with linear probing, for every table of
// the tool: a flat array of slots, no heap node per entry, which for
// millions of names, rows or cells would cost more than the entries. What
// a slot holds, which slot is free, how a key is matched and how a slot's
// hash is found again when the table grows are a Policy's; the probe loop,
// the growth and the placing are here, once.
//
// A hash places its key at its fraction of the slots (hash / 2^32 of the
// way along), so a table may have any number of slots: one sized once for
// what it will hold takes no more room than that, where one rounded up to
// a power of two would take up to twice as much.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/bits.h"

// The one mixer: each bit of x changes each bit of the result about half
// of the time (the finalizer of MurmurHash3).
inline std::uint64_t mixBits(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return x;
}

// A table's hash of one value.
inline std::uint32_t hashOf(std::uint64_t value) { return static_cast<std::uint32_t>(mixBits(value) >> 32); }

// A table's hash of a sequence of values: each taken in by one
// multiplication, which keeps the sequence's order, and one more at the
// end, after the top half is folded onto the bottom, so that a value that
// differs only in its top bits moves every bit of the hash. Lighter than
// mixBits: names and rows are hashed by the million as they are read.
class SequenceHash {
public:
    explicit SequenceHash(std::uint64_t seed = 0) : h_(0x9E3779B97F4A7C15ULL ^ seed) {}
    SequenceHash& add(std::uint64_t value) {
        h_ = (h_ ^ value) * 0xBF58476D1CE4E5B9ULL;
        return *this;
    }
    template <class It>
    SequenceHash& addAll(It begin, It end) {
        for (; begin != end; ++begin) add(static_cast<std::uint64_t>(*begin));
        return *this;
    }
    std::uint32_t value() const {
        return static_cast<std::uint32_t>(((h_ ^ (h_ >> 32)) * 0x94D049BB133111EBULL) >> 32);
    }

private:
    std::uint64_t h_;
};

// How a table grows: doubled (to least slots, more than none, the first
// time) before more than taken of every of its slots would be in use, or
// never.
struct TableGrowth {
    std::size_t least;
    std::size_t taken;
    std::size_t of;
};
constexpr TableGrowth kAtHalf{64, 1, 2};
// A table of the slots it was made with: its user keeps one free.
constexpr TableGrowth kFixedSize{0, 1, 0};

// Policy gives:
//   Slot, Key                        what a slot holds (a free slot as Slot{}
//                                    makes it), what a lookup asks for
//   static constexpr TableGrowth kGrowth
//   static bool isEmpty(const Slot&)
//   std::uint32_t hashOfSlot(const Slot&) const
//                                    a taken slot's hash, for the table grown
//   bool matches(const Slot&, std::uint32_t hash, const Key&) const
//                                    whether a taken slot holds the key of
//                                    that hash (slots that keep their hash
//                                    compare it first)
// A policy with state (the list its slots number into) is kept in the
// table; one without costs the table nothing. A policy whose list holds
// entries it may come to need no more can also give
//   std::size_t dropForGrowth()      where the table would grow: drops
//                                    those from the list, numbers the rest
//                                    anew and returns how many are left
//   template <class Visit> void forEachEntry(Visit&&) const
//                                    visit(slot) with each entry's slot
// and the table is then made again of the entries left, with room for as
// many more: one that drops many may end smaller than it was.
template <class Policy, class = void>
struct DropsForGrowth : std::false_type {};
template <class Policy>
struct DropsForGrowth<Policy, std::void_t<decltype(std::declval<Policy&>().dropForGrowth())>> : std::true_type {};

template <class Policy>
class HashTable : private Policy {
public:
    using Slot = typename Policy::Slot;
    using Key = typename Policy::Key;

    explicit HashTable(std::size_t slots = 0, Policy policy = Policy())
        : Policy(std::move(policy)), slots_(slots, Slot{}) {}

    Policy& policy() { return *this; }
    // The entries in the table.
    std::size_t size() const { return size_; }

    // The slot that holds key, or nullptr.
    const Slot* find(std::uint32_t hash, const Key& key) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = slots_[probe(hash, key)];
        return Policy::isEmpty(slot) ? nullptr : &slot;
    }
    Slot* find(std::uint32_t hash, const Key& key) {
        return const_cast<Slot*>(static_cast<const HashTable*>(this)->find(hash, key));
    }

    // The slot that holds key and false; or, when none does, added made
    // its slot, and true. The table grows first where one more entry
    // would pass its load, whether or not key is in it.
    std::pair<Slot*, bool> findOrAdd(std::uint32_t hash, const Key& key, const Slot& added) {
        Slot& slot = slotFor(hash, key);
        if (!Policy::isEmpty(slot)) return {&slot, false};
        slot = added;
        ++size_;
        return {&slot, true};
    }
    // The same with the slot added made by make() once the table has room:
    // a slot that names its entry's place in a list dropForGrowth numbers
    // anew is known only then. findOrAdd is not written as a call of it:
    // the compiler then keeps the tables of cells' hash on the stack.
    template <class Make>
    std::pair<Slot*, bool> findOrMake(std::uint32_t hash, const Key& key, Make&& make) {
        Slot& slot = slotFor(hash, key);
        if (!Policy::isEmpty(slot)) return {&slot, false};
        slot = make();
        ++size_;
        return {&slot, true};
    }

    // Adds slot, whose key the table does not hold.
    void add(const Slot& slot) {
        roomForOne();
        place(slot);
        ++size_;
    }

    // Asks for the slot where a probe for hash begins, so that a run of
    // lookups waits for memory once rather than once each.
    void prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) bits::prefetch(&slots_[home(hash)]);
    }

    // Room for entries without growing again.
    void reserve(std::size_t entries) {
        std::size_t slots = slots_.size();
        while (slots < Policy::kGrowth.least || entries * Policy::kGrowth.of > slots * Policy::kGrowth.taken)
            slots = grown(slots);
        if (slots != slots_.size()) rehash(slots);
    }

    // Every entry gone, the slots kept.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        size_ = 0;
    }
    // Every entry gone, and slots free slots in place of the old ones.
    void reset(std::size_t slots) {
        std::vector<Slot>(slots, Slot{}).swap(slots_);
        size_ = 0;
    }
    // The same in the old slots' room, where that is enough: for a table
    // of scratch, made again for each batch of work.
    void reuse(std::size_t slots) {
        // Each slot made afresh rather than copied from one free slot,
        // which the compiler must read again at every store.
        slots_.clear();
        slots_.resize(slots);
        size_ = 0;
    }

private:
    // A hash's place: its fraction of the slots. Tables stay below 2^32
    // slots.
    std::size_t home(std::uint32_t hash) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots_.size()) >> 32);
    }
    std::size_t next(std::size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }

    // The slot of key, or the free one where it would go, the table grown
    // first where one more entry would pass its load.
    Slot& slotFor(std::uint32_t hash, const Key& key) {
        roomForOne();
        return slots_[probe(hash, key)];
    }
    // The slot of key, or the free one where it would go; the table has one.
    std::size_t probe(std::uint32_t hash, const Key& key) const {
        std::size_t s = home(hash);
        while (!Policy::isEmpty(slots_[s]) && !this->matches(slots_[s], hash, key)) s = next(s);
        return s;
    }

    void place(const Slot& slot) {
        std::size_t s = home(this->hashOfSlot(slot));
        while (!Policy::isEmpty(slots_[s])) s = next(s);
        slots_[s] = slot;
    }

    static std::size_t grown(std::size_t slots) {
        return slots * 2 > Policy::kGrowth.least ? slots * 2 : Policy::kGrowth.least;
    }
    void roomForOne() {
        // A fixed size has of = 0, which no count passes.
        if ((size_ + 1) * Policy::kGrowth.of > slots_.size() * Policy::kGrowth.taken) grow();
    }
    void grow() {
        if constexpr (DropsForGrowth<Policy>::value) {
            size_ = this->dropForGrowth();
            std::size_t slots = Policy::kGrowth.least;
            while (2 * (size_ + 1) * Policy::kGrowth.of > slots * Policy::kGrowth.taken) slots = grown(slots);
            // The old slots name the old numbers: they go before the new
            // ones are made.
            std::vector<Slot>().swap(slots_);
            slots_.assign(slots, Slot{});
            this->forEachEntry([&](const Slot& slot) { place(slot); });
        } else {
            rehash(grown(slots_.size()));
        }
    }
    void rehash(std::size_t slots) {
        std::vector<Slot> old(slots, Slot{});
        old.swap(slots_);
        for (const Slot& slot : old)
            if (!Policy::isEmpty(slot)) place(slot);
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};
