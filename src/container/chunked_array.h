// Items in chunks of a fixed size, indexed like an array: growing never
// moves an item, so a reference to one stays good, and never holds an old
// copy beside a new one the way an array grown by doubling does, touching
// every page of both. A chunk is one allocation for thousands of items, and
// an item is made only when it is added: the pages of a chunk's unused end
// are never touched.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// 2^Shift items a chunk.
template <class T, unsigned Shift = 12>
class ChunkedArray {
public:
    ChunkedArray() = default;
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray& operator=(const ChunkedArray&) = delete;
    ChunkedArray(ChunkedArray&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
    ChunkedArray& operator=(ChunkedArray&& other) noexcept {
        if (this != &other) {
            shrink(0);
            chunks_ = std::move(other.chunks_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~ChunkedArray() { shrink(0); }

    void push_back(const T& item) {
        new (room()) T(item);
        ++size_;
    }
    // A new item made from args (with none, a default-made one).
    template <class... Args>
    T& emplace_back(Args&&... args) {
        T* item = new (room()) T(std::forward<Args>(args)...);
        ++size_;
        return *item;
    }

    T& operator[](std::size_t i) { return *std::launder(reinterpret_cast<T*>(&chunks_[i >> Shift][i & kMask])); }
    const T& operator[](std::size_t i) const {
        return *std::launder(reinterpret_cast<const T*>(&chunks_[i >> Shift][i & kMask]));
    }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Keeps the first size items (all of them when there are fewer) and
    // frees the chunks past them.
    void shrink(std::size_t size) {
        if (size >= size_) return;
        if (!std::is_trivially_destructible<T>::value)
            for (std::size_t i = size; i < size_; ++i) (*this)[i].~T();
        size_ = size;
        chunks_.resize((size_ + kMask) >> Shift);
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << Shift;
    static constexpr std::size_t kMask = kChunk - 1;
    // Room for one item, uninitialized.
    struct alignas(T) Raw {
        unsigned char bytes[sizeof(T)];
    };

    // Where the next item goes, in a new chunk when the last is full.
    void* room() {
        if ((size_ >> Shift) == chunks_.size()) {
            std::unique_ptr<Raw[]> chunk(new Raw[kChunk]);
            chunks_.push_back(std::move(chunk));
        }
        return &chunks_[size_ >> Shift][size_ & kMask];
    }

    std::vector<std::unique_ptr<Raw[]>> chunks_;
    std::size_t size_ = 0;
};
