#include "chase/word_sets.h"

#include <cstdint>
#include <vector>

namespace {

// Dependencies waiting to be looked at again, each at most once, first come
// first served: the changes made while the queue is worked off pile up, so a
// dependency is looked at once for many changes to its left columns.
class DependencyQueue {
public:
    explicit DependencyQueue(std::size_t dependencies)
        : ring_(dependencies + 1), queued_(dependencies, 0) {
        for (std::size_t d = 0; d < dependencies; ++d) push(static_cast<Index>(d));
    }
    void push(Index d) {
        auto& flag = queued_[static_cast<std::size_t>(d)];
        if (flag) return;
        flag = 1;
        ring_[tail_] = d;
        tail_ = (tail_ + 1) % ring_.size();
    }
    bool empty() const { return head_ == tail_; }
    Index pop() {
        const Index d = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        queued_[static_cast<std::size_t>(d)] = 0;
        return d;
    }

private:
    std::vector<Index> ring_;
    std::vector<std::uint8_t> queued_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

// ---------------------------------------------------------------------------
// The full fixpoint for at most 64 rows (few components, any number of
// dependencies): each cell keeps the set of rows that share its symbol, as
// one machine word, so a dependency's agreeing groups come out of a few
// word operations per group.
class SmallTableau {
public:
    static constexpr std::size_t kMaxRows = kWordSetMaxRows;

    SmallTableau(const Problem& problem, const Lists& byLeft)
        : problem_(problem), byLeft_(byLeft), rows_(problem.rows.size()),
          columns_(static_cast<std::size_t>(problem.columns)),
          all_(rows_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rows_) - 1),
          same_(rows_ * columns_), distinguished_(columns_, 0), distinguishedCount_(rows_, 0) {
        for (std::size_t r = 0; r < rows_; ++r) {
            for (std::size_t c = 0; c < columns_; ++c) same_[c * rows_ + r] = bit(r);
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                distinguished_[static_cast<std::size_t>(*c)] |= bit(r);
            distinguishedCount_[r] = static_cast<Index>(problem.rows.length(r));
        }
        for (std::size_t c = 0; c < columns_; ++c)
            for (std::uint64_t m = distinguished_[c]; m; m &= m - 1)
                same_[c * rows_ + lowest(m)] = distinguished_[c];
    }

    bool findsFullRow() {
        DependencyQueue queue(problem_.dependencies());
        while (!queue.empty()) {
            const auto d = static_cast<std::size_t>(queue.pop());
            for (std::uint64_t remaining = all_; remaining;) {
                const std::size_t r = lowest(remaining);
                std::uint64_t group = all_;
                for (const Index* x = problem_.left.begin(d); x != problem_.left.end(d); ++x)
                    group &= same_[static_cast<std::size_t>(*x) * rows_ + r];
                remaining &= ~group;
                if ((group & (group - 1)) == 0) continue;  // a row alone
                for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) {
                    if (join(static_cast<std::size_t>(*y), group, queue)) return true;
                }
            }
        }
        return false;
    }

private:
    static std::uint64_t bit(std::size_t r) { return std::uint64_t{1} << r; }
    // The lowest row in a non-empty set.
    static std::size_t lowest(std::uint64_t m) {
#if defined(__GNUC__) || defined(__clang__)
        return static_cast<std::size_t>(__builtin_ctzll(m));
#else
        std::size_t r = 0;
        while (!(m & 1)) {
            m >>= 1;
            ++r;
        }
        return r;
#endif
    }

    // Gives the rows of group one symbol in column y; true once a row holds
    // "a" in every column.
    bool join(std::size_t y, std::uint64_t group, DependencyQueue& queue) {
        std::uint64_t* column = same_.data() + y * rows_;
        std::uint64_t merged = 0;
        for (std::uint64_t m = group; m; m &= m - 1) merged |= column[lowest(m)];
        if (merged == column[lowest(group)]) return false;  // one symbol already
        for (std::uint64_t m = merged; m; m &= m - 1) column[lowest(m)] = merged;
        for (const Index* d = byLeft_.begin(y); d != byLeft_.end(y); ++d) queue.push(*d);
        if (merged & distinguished_[y]) {
            const std::uint64_t gained = merged & ~distinguished_[y];
            distinguished_[y] |= merged;
            for (std::uint64_t m = gained; m; m &= m - 1)
                if (static_cast<std::size_t>(++distinguishedCount_[lowest(m)]) == columns_) return true;
        }
        return false;
    }

    const Problem& problem_;
    const Lists& byLeft_;
    std::size_t rows_;
    std::size_t columns_;
    std::uint64_t all_;
    std::vector<std::uint64_t> same_;           // [column * rows + row]: rows sharing the symbol
    std::vector<std::uint64_t> distinguished_;  // per column, the rows holding "a"
    std::vector<Index> distinguishedCount_;     // per row, its "a" cells
};

}  // namespace

bool wordSetsFindFullRow(const Problem& problem, const Lists& byLeft) {
    return SmallTableau(problem, byLeft).findsFullRow();
}
