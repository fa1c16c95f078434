// A counted array of attribute names, made whole and never changed after.
// All names live in one block of memory: a dependency set from real data has
// hundreds of thousands of short name lists, and a vector of strings would
// spend more on bookkeeping than on the names. The readers take the blocks
// from a NamePool, a few large chunks instead of a heap block per list: a
// list of four short names is then about 36 bytes instead of 48 and the
// allocator's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

// Blocks of words handed out one after another and freed all at once.
class NamePool {
public:
    NamePool() = default;
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;
    // A move keeps every block where it is, so arrays made from the pool
    // stay valid with the pool they moved to.
    NamePool(NamePool&&) noexcept = default;
    NamePool& operator=(NamePool&&) noexcept = default;

    std::uint32_t* allocate(std::size_t words);
    // Every array made from the pool must be gone by then.
    void clear();

private:
    static constexpr std::size_t kChunkWords = std::size_t{1} << 16;
    std::vector<std::unique_ptr<std::uint32_t[]>> chunks_;
    std::uint32_t* next_ = nullptr;
    std::size_t left_ = 0;
};

class NameArray {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator(const NameArray* names, std::size_t at) : names_(names), at_(at) {}
        std::string_view operator*() const { return (*names_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const NameArray* names_;
        std::size_t at_;
    };

    NameArray() = default;  // no names
    explicit NameArray(std::size_t count);  // count empty names
    NameArray(std::initializer_list<std::string_view> names);
    explicit NameArray(const std::vector<std::string_view>& names);

    NameArray(const NameArray& other);
    NameArray& operator=(const NameArray& other);
    NameArray(NameArray&&) noexcept = default;
    NameArray& operator=(NameArray&&) noexcept = default;

    // The names of list, which separator divides (n separators, n + 1
    // names), in a block of pool, which must outlive the array. Copies of
    // the array own their blocks.
    static NameArray split(std::string_view list, char separator, NamePool& pool);

    std::size_t size() const { return block_ ? header()[0] & kCountMask : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t* offsets = header() + 1;
        return std::string_view(bytes() + offsets[i], offsets[i + 1] - offsets[i]);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    friend bool operator==(const NameArray& a, const NameArray& b);
    friend bool operator!=(const NameArray& a, const NameArray& b) { return !(a == b); }

private:
    template <class Names>
    void build(const Names& names, std::size_t count);
    std::size_t blockWords() const;
    const std::uint32_t* header() const { return block_.get(); }
    const char* bytes() const {
        return reinterpret_cast<const char*>(block_.get() + size() + 2);
    }

    // The top bit of the count marks a block of a pool, which the array
    // does not free.
    static constexpr std::uint32_t kPooled = std::uint32_t{1} << 31;
    static constexpr std::uint32_t kCountMask = kPooled - 1;
    struct BlockDelete {
        void operator()(std::uint32_t* block) const {
            if (!(block[0] & kPooled)) delete[] block;
        }
    };

    // The count, count + 1 offsets into the bytes, then the bytes.
    std::unique_ptr<std::uint32_t[], BlockDelete> block_;
};

// For test messages: the names in quotes.
void PrintTo(const NameArray& names, std::ostream* out);
