// A set of 64-bit keys, each with a 32-bit value, by open addressing: linear
// probing, erasing by shifting the keys after a hole back, so that a table
// that keys come and go through stays as small as the keys it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace checker {

class KeyTable {
public:
    static constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

    // The value of key, or kAbsent. No key is ~0.
    std::uint32_t find(std::uint64_t key) const {
        if (used_ == 0) return kAbsent;
        for (std::size_t s = slotOf(key);; s = (s + 1) & mask_) {
            if (keys_[s] == key) return values_[s];
            if (keys_[s] == kFree) return kAbsent;
        }
    }

    // Puts key in with value unless it is there; whether it was not.
    bool insert(std::uint64_t key, std::uint32_t value) {
        if (2 * (used_ + 1) > keys_.size()) grow();
        std::size_t s = slotOf(key);
        for (; keys_[s] != kFree; s = (s + 1) & mask_)
            if (keys_[s] == key) return false;
        keys_[s] = key;
        values_[s] = value;
        ++used_;
        return true;
    }

    void erase(std::uint64_t key) {
        if (used_ == 0) return;
        std::size_t hole = slotOf(key);
        for (; keys_[hole] != key; hole = (hole + 1) & mask_)
            if (keys_[hole] == kFree) return;
        // Each key after the hole, up to a free slot, moves into it unless
        // its own slot lies cyclically after the hole.
        for (std::size_t s = (hole + 1) & mask_; keys_[s] != kFree; s = (s + 1) & mask_) {
            const std::size_t home = slotOf(keys_[s]);
            if (((s - home) & mask_) >= ((s - hole) & mask_)) {
                keys_[hole] = keys_[s];
                values_[hole] = values_[s];
                hole = s;
            }
        }
        keys_[hole] = kFree;
        --used_;
    }

    std::size_t size() const { return used_; }

private:
    static constexpr std::uint64_t kFree = ~std::uint64_t{0};

    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    void grow() {
        std::vector<std::uint64_t> keys(keys_.empty() ? 16 : 2 * keys_.size(), kFree);
        std::vector<std::uint32_t> values(keys.size());
        keys.swap(keys_);
        values.swap(values_);
        mask_ = keys_.size() - 1;
        shift_ = 64;
        for (std::size_t size = keys_.size(); size > 1; size >>= 1) --shift_;
        used_ = 0;
        for (std::size_t s = 0; s < keys.size(); ++s)
            if (keys[s] != kFree) insert(keys[s], values[s]);
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
};

}  // namespace checker
