// A set of tableau rows that is a sorted list while small and a bitset, 64
// rows a word, once dense. The fixpoint keeps one per column and one per
// shared symbol: a list keeps a long chain or a wide tableau of mostly private
// cells within a few bytes per cell, the bits make the operations over large
// groups word-parallel. Up to two rows live inside the object itself, so a
// column of one row costs no heap block.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "problem/problem.h"

// Which side of the list/bits threshold sets take. The tool takes the chosen
// one; the tests force each side, so that both are checked on every input.
enum class RowSetShape { kChosen, kAlwaysSparse, kAlwaysDense };

// The rows a set may hold, and where a list turns into bits.
struct RowSpace {
    Index rows = 0;
    std::size_t words = 0;
    Index denseAbove = 0;  // a set of more rows than this is bits

    static RowSpace of(Index rows, RowSetShape shape) {
        RowSpace space;
        space.rows = rows;
        space.words = (static_cast<std::size_t>(rows) + 63) / 64;
        // A list costs 4 bytes a row, bits 8 bytes a word: the same memory at
        // two rows a word.
        space.denseAbove = shape == RowSetShape::kAlwaysDense    ? 0
                           : shape == RowSetShape::kAlwaysSparse ? INT_MAX
                                                                 : static_cast<Index>(std::min<std::size_t>(
                                                                       2 * space.words, INT_MAX));
        return space;
    }
};

class RowSet {
public:
    RowSet() noexcept : count_(0), mode_(0) { inline_[0] = inline_[1] = 0; }
    ~RowSet() { release(); }
    RowSet(RowSet&& other) noexcept : count_(0), mode_(0) { steal(other); }
    RowSet& operator=(RowSet&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    Index size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool dense() const { return mode_ < 0; }
    // Bits from now on, however few its rows.
    void makeBits(const RowSpace& space) {
        if (!dense()) toDense(space);
    }

    bool contains(Index row) const {
        if (dense()) return (words_[static_cast<std::size_t>(row) >> 6] >> (row & 63)) & 1;
        const Index* rows = list();
        if (count_ <= 8) {
            for (Index i = 0; i < count_; ++i)
                if (rows[i] == row) return true;
            return false;
        }
        return *lastNotAbove(rows, count_, row) == row;
    }

    // The rows 64 * word .. 64 * word + 63 of the set, as the bits of a word:
    // one load for bits, a search and the rows found for a list.
    std::uint64_t wordBits(std::size_t word) const {
        if (dense()) return words_[word];
        const Index* rows = list();
        const auto low = static_cast<Index>(word * 64);
        const Index* at = rows;
        if (count_ > 8) {
            at = lastNotAbove(rows, count_, low);
            if (*at < low) ++at;
        }
        std::uint64_t bits = 0;
        for (; at != rows + count_ && *at < low + 64; ++at)
            if (*at >= low) bits |= std::uint64_t{1} << (*at - low);
        return bits;
    }

    // The last of rows[0 .. count) that is at most row, or rows itself when
    // none is; count > 0, rows increasing. Without branches on the data: the
    // fixpoint asks lists of hundreds of rows for one row each, millions of
    // times, and a branchy search mispredicts half its steps.
    static const Index* lastNotAbove(const Index* rows, Index count, Index row) {
        const Index* base = rows;
        for (Index n = count; n > 1;) {
            const Index half = n / 2;
            base = base[half] <= row ? base + half : base;
            n -= half;
        }
        return base;
    }

    // Visits the rows in increasing order while visit returns true.
    template <class Visit>
    void forEachWhile(Visit&& visit) const {
        if (!dense()) {
            const Index* rows = list();
            for (Index i = 0; i < count_; ++i)
                if (!visit(rows[i])) return;
            return;
        }
        const std::size_t words = static_cast<std::size_t>(-mode_);
        for (std::size_t w = 0; w < words; ++w)
            for (std::uint64_t m = words_[w]; m; m &= m - 1)
                if (!visit(static_cast<Index>(w * 64 + bits::lowestBit(m)))) return;
    }

    // The lowest row, or -1 when the set is empty.
    Index first() const {
        if (count_ == 0) return -1;
        if (!dense()) return list()[0];
        for (std::size_t w = 0;; ++w)
            if (words_[w]) return static_cast<Index>(w * 64 + bits::lowestBit(words_[w]));
    }

    // Every row, in increasing order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        if (!dense()) {
            const Index* rows = list();
            for (Index i = 0; i < count_; ++i) visit(rows[i]);
            return;
        }
        const std::size_t words = static_cast<std::size_t>(-mode_);
        for (std::size_t w = 0; w < words; ++w)
            for (std::uint64_t m = words_[w]; m; m &= m - 1)
                visit(static_cast<Index>(w * 64 + bits::lowestBit(m)));
    }

    // Frees the heap block: the set is empty and costs nothing beyond itself.
    void release() {
        if (mode_ > 0) delete[] rows_;
        if (mode_ < 0) delete[] words_;
        count_ = 0;
        mode_ = 0;
    }

    // Adds a row above every row in the set.
    void pushBack(Index row, const RowSpace& space) {
        if (!dense() && count_ + 1 > space.denseAbove) toDense(space);
        if (dense()) {
            setBit(row);
            return;
        }
        reserveList(count_ + 1);
        list()[count_++] = row;
    }

    // The set becomes the given rows (increasing, distinct).
    void assign(const Index* rows, std::size_t count, const RowSpace& space) {
        if (static_cast<std::size_t>(space.denseAbove) < count) {
            makeEmptyDense(space);
            for (std::size_t i = 0; i < count; ++i) setBit(rows[i]);
            return;
        }
        makeEmptyList(static_cast<Index>(count));
        std::copy(rows, rows + count, list());
        count_ = static_cast<Index>(count);
    }

    // The set becomes the rows of the given words (increasing, distinct
    // words; rows 64 * word + each bit) of count rows in all: bits when they
    // are more than the threshold, so that clearing the bits costs less
    // than the rows.
    template <class Word>
    void assignWords(const Word* words, std::size_t wordCount, Index count, const RowSpace& space) {
        if (space.denseAbove < count) {
            makeEmptyDense(space);
            for (std::size_t i = 0; i < wordCount; ++i) words_[words[i].word] = words[i].bits;
            count_ = count;
            return;
        }
        makeEmptyList(count);
        Index* to = list();
        for (std::size_t i = 0; i < wordCount; ++i) forEachIn(words[i].word, words[i].bits, [&](Index row) { *to++ = row; });
        count_ = count;
    }

    // Every row of the space.
    void assignAll(const RowSpace& space) {
        std::vector<Index> rows(static_cast<std::size_t>(space.rows));
        for (Index r = 0; r < space.rows; ++r) rows[static_cast<std::size_t>(r)] = r;
        assign(rows.data(), rows.size(), space);
    }

    // Adds every row of other; gained(word, bits) is called for the rows new
    // to this set, a word of them at a time (rows 64 * word + each bit), in
    // increasing order. A list turns into bits once the union holds more rows
    // than the space's threshold.
    template <class Gained>
    void unite(const RowSet& other, const RowSpace& space, Gained&& gained) {
        if (other.empty()) return;
        if (!dense() && other.dense() && other.count_ > space.denseAbove) toDense(space);
        if (!dense()) {
            if (!other.dense()) {
                mergeList(other.list(), other.count_, space, gained);
                return;
            }
            mergeBits(other, space, gained);
            return;
        }
        if (other.dense()) {
            const std::size_t words = static_cast<std::size_t>(-mode_);
            for (std::size_t w = 0; w < words; ++w) {
                const std::uint64_t added = other.words_[w] & ~words_[w];
                if (!added) continue;
                words_[w] |= added;
                count_ += bits::popcount(added);
                gained(w, added);
            }
            return;
        }
        uniteRows(other.list(), static_cast<std::size_t>(other.count_), space, gained);
    }

    // unite for a list of rows (increasing, distinct).
    template <class Gained>
    void uniteRows(const Index* rows, std::size_t count, const RowSpace& space, Gained&& gained) {
        if (count == 0) return;
        if (!dense()) {
            mergeList(rows, static_cast<Index>(count), space, gained);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!contains(rows[i])) {
                setBit(rows[i]);
                gained(static_cast<std::size_t>(rows[i]) >> 6, std::uint64_t{1} << (rows[i] & 63));
            }
    }

    // Calls visit(row) for each row of a gained word.
    template <class Visit>
    static void forEachIn(std::size_t word, std::uint64_t m, Visit&& visit) {
        for (; m; m &= m - 1) visit(static_cast<Index>(word * 64 + bits::lowestBit(m)));
    }

    // out becomes a & b; out must be neither. Bits when both are bits, a
    // list otherwise, unless out holds bits already: scratch sets then keep
    // their block instead of trading it for a list and back.
    static void intersect(const RowSet& a, const RowSet& b, RowSet& out, const RowSpace& space) {
        if (out.dense() && !(a.dense() && b.dense()) && static_cast<std::size_t>(-out.mode_) == space.words) {
            std::memset(out.words_, 0, space.words * sizeof(std::uint64_t));
            out.count_ = 0;
            const RowSet& small = !a.dense() && (b.dense() || a.count_ <= b.count_) ? a : b;
            const RowSet& other = &small == &a ? b : a;
            small.forEach([&](Index row) {
                if (other.contains(row)) out.setBit(row);
            });
            return;
        }
        if (a.dense() && b.dense()) {
            out.makeEmptyDense(space);
            Index count = 0;
            for (std::size_t w = 0; w < space.words; ++w) {
                const std::uint64_t both = a.words_[w] & b.words_[w];
                out.words_[w] = both;
                if (both) count += bits::popcount(both);  // most words of a narrow group are empty
            }
            out.count_ = count;
            return;
        }
        const RowSet& small = !a.dense() && (b.dense() || a.count_ <= b.count_) ? a : b;
        const RowSet& other = &small == &a ? b : a;
        out.makeEmptyList(small.count_);
        Index* to = out.list();
        const Index* rows = small.list();
        if (other.dense()) {
            for (Index i = 0; i < small.count_; ++i)
                if (other.contains(rows[i])) to[out.count_++] = rows[i];
            return;
        }
        const Index* them = other.list();
        Index j = 0;
        for (Index i = 0; i < small.count_; ++i) {
            while (j < other.count_ && them[j] < rows[i]) ++j;
            if (j == other.count_) break;
            if (them[j] == rows[i]) to[out.count_++] = rows[i];
        }
    }

    // The lowest row in both, or -1.
    static Index firstCommon(const RowSet& a, const RowSet& b) {
        if (a.empty() || b.empty()) return -1;
        if (a.dense() && b.dense()) {
            const std::size_t words = static_cast<std::size_t>(-a.mode_);
            for (std::size_t w = 0; w < words; ++w)
                if (const std::uint64_t m = a.words_[w] & b.words_[w]) return static_cast<Index>(w * 64 + bits::lowestBit(m));
            return -1;
        }
        const RowSet& small = !a.dense() && (b.dense() || a.count_ <= b.count_) ? a : b;
        const RowSet& other = &small == &a ? b : a;
        const Index* rows = small.list();
        for (Index i = 0; i < small.count_; ++i)
            if (other.contains(rows[i])) return rows[i];
        return -1;
    }

    // True when every row of a is in b.
    static bool isSubset(const RowSet& a, const RowSet& b) {
        if (a.count_ > b.count_) return false;
        if (a.dense() && b.dense()) {
            const std::size_t words = static_cast<std::size_t>(-a.mode_);
            for (std::size_t w = 0; w < words; ++w)
                if (a.words_[w] & ~b.words_[w]) return false;
            return true;
        }
        bool all = true;
        a.forEachWhile([&](Index row) { return all = b.contains(row); });
        return all;
    }

    // The rows of a that b lacks, in increasing order.
    static void difference(const RowSet& a, const RowSet& b, std::vector<Index>& out) {
        out.clear();
        if (a.dense() && b.dense()) {
            const std::size_t words = static_cast<std::size_t>(-a.mode_);
            for (std::size_t w = 0; w < words; ++w)
                for (std::uint64_t m = a.words_[w] & ~b.words_[w]; m; m &= m - 1)
                    out.push_back(static_cast<Index>(w * 64 + bits::lowestBit(m)));
            return;
        }
        a.forEach([&](Index row) {
            if (!b.contains(row)) out.push_back(row);
        });
    }

private:
    const Index* list() const { return mode_ == 0 ? inline_ : rows_; }
    Index* list() { return mode_ == 0 ? inline_ : rows_; }
    Index listCapacity() const { return mode_ == 0 ? 2 : mode_; }

    void setBit(Index row) {
        std::uint64_t& word = words_[static_cast<std::size_t>(row) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (row & 63);
        if (!(word & bit)) {
            word |= bit;
            ++count_;
        }
    }

    void steal(RowSet& other) {
        count_ = other.count_;
        mode_ = other.mode_;
        if (mode_ == 0) {
            inline_[0] = other.inline_[0];
            inline_[1] = other.inline_[1];
        } else if (mode_ > 0) {
            rows_ = other.rows_;
        } else {
            words_ = other.words_;
        }
        other.count_ = 0;
        other.mode_ = 0;
    }

    // Room for capacity rows in the list, keeping its rows.
    void reserveList(Index capacity) {
        if (capacity <= listCapacity()) return;
        const Index grown = std::max<Index>(capacity, listCapacity() > INT_MAX / 2 ? INT_MAX : 2 * listCapacity());
        Index* rows = new Index[static_cast<std::size_t>(grown)];
        std::copy(list(), list() + count_, rows);
        if (mode_ > 0) delete[] rows_;
        rows_ = rows;
        mode_ = grown;
    }

    void makeEmptyList(Index capacity) {
        if (dense()) release();
        count_ = 0;
        reserveList(capacity);
    }

    void makeEmptyDense(const RowSpace& space) {
        if (!(dense() && static_cast<std::size_t>(-mode_) == space.words)) {
            release();
            words_ = new std::uint64_t[std::max<std::size_t>(space.words, 1)];
            mode_ = -static_cast<Index>(std::max<std::size_t>(space.words, 1));
        }
        std::memset(words_, 0, static_cast<std::size_t>(-mode_) * sizeof(std::uint64_t));
        count_ = 0;
    }

    void toDense(const RowSpace& space) {
        const std::size_t words = std::max<std::size_t>(space.words, 1);
        std::uint64_t* bits = new std::uint64_t[words]();
        const Index* rows = list();
        for (Index i = 0; i < count_; ++i)
            bits[static_cast<std::size_t>(rows[i]) >> 6] |= std::uint64_t{1} << (rows[i] & 63);
        const Index count = count_;
        release();
        words_ = bits;
        mode_ = -static_cast<Index>(words);
        count_ = count;
    }

    // Merges the rows of a set in bits into this list, in place: the rows of
    // other are read from the top down.
    template <class Gained>
    void mergeBits(const RowSet& other, const RowSpace& space, Gained&& gained) {
        Index added = 0;
        other.forEach([&](Index row) {
            if (contains(row)) return;
            ++added;
            gained(static_cast<std::size_t>(row) >> 6, std::uint64_t{1} << (row & 63));
        });
        if (added == 0) return;
        const Index total = count_ + added;
        if (total > space.denseAbove) {
            toDense(space);
            other.forEach([&](Index row) { setBit(row); });
            return;
        }
        reserveList(total);
        Index* mine = list();
        Index i = count_ - 1;
        Index k = total - 1;
        for (std::size_t w = static_cast<std::size_t>(-other.mode_); w-- > 0;) {
            for (std::uint64_t m = other.words_[w]; m;) {
                const std::size_t bit = static_cast<std::size_t>(bits::highestBit(m));
                m &= ~(std::uint64_t{1} << bit);
                const Index row = static_cast<Index>(w * 64 + bit);
                while (i >= 0 && mine[i] > row) mine[k--] = mine[i--];
                if (i >= 0 && mine[i] == row) {
                    mine[k--] = mine[i--];
                } else {
                    mine[k--] = row;
                }
            }
        }
        count_ = total;
    }

    // Merges a list of rows into this list, in place.
    template <class Gained>
    void mergeList(const Index* rows, Index count, const RowSpace& space, Gained&& gained) {
        Index added = 0;
        {
            const Index* mine = list();
            Index i = 0;
            for (Index j = 0; j < count; ++j) {
                while (i < count_ && mine[i] < rows[j]) ++i;
                if (i < count_ && mine[i] == rows[j]) continue;
                ++added;
                gained(static_cast<std::size_t>(rows[j]) >> 6, std::uint64_t{1} << (rows[j] & 63));
            }
        }
        if (added == 0) return;
        const Index total = count_ + added;
        if (total > space.denseAbove) {
            toDense(space);
            for (Index j = 0; j < count; ++j) setBit(rows[j]);
            return;
        }
        reserveList(total);
        Index* mine = list();
        Index i = count_ - 1;
        Index j = count - 1;
        for (Index k = total - 1; j >= 0; --k) {
            if (i >= 0 && mine[i] >= rows[j]) {
                if (mine[i] == rows[j]) --j;
                mine[k] = mine[i--];
            } else {
                mine[k] = rows[j--];
            }
        }
        count_ = total;
    }

    Index count_;
    // 0: the rows in inline_ (at most two); above 0: a list on the heap of
    // that capacity; below 0: bits on the heap, -mode_ words.
    Index mode_;
    union {
        Index inline_[2];
        Index* rows_;
        std::uint64_t* words_;
    };
};
