/*
 * Decides whether some row comes to hold "a" in every column by working off a list of changed
 * cells. A cell gets an entry on first use, and creating an entry or moving it into another class
 * pushes the cell on changed_. findsFullRow seeds the marked cells and the dependencies with an
 * empty left side, then pops cells and looks up the row's signature in a hash table; a hit joins
 * right-side cells, which pushes more work. full_ ends the run early once a row's count reaches
 * the number of columns.
 */
#include "chase/congruence_closure.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Spreads a key over all 64 bits, since the tables keep only the low bits as a slot number. The
// unsigned arithmetic wraps by design.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

class CongruenceClosure {
public:
    CongruenceClosure(const Problem& problem, const Lists& byLeft, bool hashedCells)
        : problem_(problem), byLeft_(byLeft),
          distinguishedRoot_(static_cast<std::size_t>(problem.columns), -1),
          distinguishedCount_(problem.rows.size(), 0) {
        const std::uint64_t cells =
            static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns);
        // A direct index while it stays small; a hash table of the cells that
        // are in use otherwise (a long chain has rows times columns cells).
        if (!hashedCells && cells <= kDenseCells) denseCells_.assign(static_cast<std::size_t>(cells), -1);
    }

    bool findsFullRow() {
        const auto rows = static_cast<Index>(problem_.rows.size());
        for (Index r = 0; r < rows && !full_; ++r) {
            const auto row = static_cast<std::size_t>(r);
            for (const Index* c = problem_.rows.begin(row); c != problem_.rows.end(row) && !full_; ++c) {
                const Index e = entryOf(r, *c);
                Index& root = distinguishedRoot_[static_cast<std::size_t>(*c)];
                // The column's first marked cell founds the "a" class and is flagged and counted
                // by hand. Later ones start unflagged, so join sees the flags differ and counts
                // them itself.
                if (root < 0) {
                    root = e;
                    isDistinguished_[static_cast<std::size_t>(e)] = 1;
                    countDistinguished(r);
                } else {
                    join(root, e);
                }
            }
        }
        // A left side that names no column: every pair of rows agrees, once
        // and for all.
        for (std::size_t d = 0; d < problem_.dependencies() && !full_; ++d) {
            if (problem_.left.length(d) != 0) continue;
            for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) {
                const Index first = entryOf(0, *y);
                for (Index r = 1; r < rows && !full_; ++r) join(first, entryOf(r, *y));
            }
        }
        // Creating the cells above has queued every row's "a" cells; working
        // them off visits every dependency whose left side names one.
        while (!changed_.empty() && !full_) {
            // Copied, not referenced: the pop ends the element's life, and visit may push to
            // changed_ and move its storage.
            const auto [row, column] = changed_.back();
            changed_.pop_back();
            const auto c = static_cast<std::size_t>(column);
            for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c) && !full_; ++d) visit(*d, row);
        }
        return full_;
    }

private:
    // The limit is inclusive: 1024 rows by 1024 columns still get the direct index.
    static constexpr std::uint64_t kDenseCells = 1u << 20;

    // -- cells ---------------------------------------------------------------
    std::uint64_t cellKey(Index row, Index column) const {
        // Unique because column is below columns: with 3 columns, row 2 and column 1 give 7.
        // Widened first so that the product is not computed in Index.
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(problem_.columns) +
               static_cast<std::uint64_t>(column);
    }

    // The entry of a cell, or -1 for a row's own unused symbol.
    Index lookup(Index row, Index column) const {
        const std::uint64_t key = cellKey(row, column);
        if (!denseCells_.empty()) return denseCells_[static_cast<std::size_t>(key)];
        if (cellSlots_.empty()) return -1;
        const std::size_t mask = cellSlots_.size() - 1;
        // Linear probing ends because entryOf keeps at least half the slots empty.
        for (std::size_t s = static_cast<std::size_t>(mix(key)) & mask;; s = (s + 1) & mask) {
            if (cellSlots_[s].entry < 0) return -1;
            if (cellSlots_[s].key == key) return cellSlots_[s].entry;
        }
    }

    // Returns the cell's entry, creating a class of one when there is none. Entry numbers are
    // positions in the parallel arrays, so each array must grow by one here.
    Index entryOf(Index row, Index column) {
        const Index existing = lookup(row, column);
        if (existing >= 0) return existing;
        const auto e = static_cast<Index>(row_.size());
        row_.push_back(row);
        column_.push_back(column);
        parent_.push_back(e);
        size_.push_back(1);
        head_.push_back(e);
        tail_.push_back(e);
        next_.push_back(-1);
        isDistinguished_.push_back(0);
        const std::uint64_t key = cellKey(row, column);
        if (!denseCells_.empty()) {
            denseCells_[static_cast<std::size_t>(key)] = e;
        } else {
            // The new entry is already counted in row_: the first one makes 64 slots, the 33rd (66
            // > 64) makes 128.
            if (row_.size() * 2 > cellSlots_.size()) growCells();
            insertCell(key, e);
        }
        // The row's cell was its own symbol and now can agree with others.
        changed_.emplace_back(row, column);
        return e;
    }

    // Needs a key that is not in the table yet and a free slot; it checks for neither.
    void insertCell(std::uint64_t key, Index e) {
        const std::size_t mask = cellSlots_.size() - 1;
        std::size_t s = static_cast<std::size_t>(mix(key)) & mask;
        while (cellSlots_[s].entry >= 0) s = (s + 1) & mask;
        cellSlots_[s] = {key, e};
    }

    // The size starts at 64 and doubles, so it stays a power of two and size - 1 works as a mask.
    // A new mask changes the slots, hence the reinsertion.
    void growCells() {
        std::vector<CellSlot> old = std::move(cellSlots_);
        cellSlots_.assign(std::max<std::size_t>(64, old.size() * 2), CellSlot{});
        for (const CellSlot& slot : old)
            if (slot.entry >= 0) insertCell(slot.key, slot.entry);
    }

    Index find(Index e) {
        auto at = [this](Index i) -> Index& { return parent_[static_cast<std::size_t>(i)]; };
        while (at(e) != e) {
            // Path halving: each entry passed is pointed at its grandparent, which shortens later
            // walks without changing any root.
            at(e) = at(at(e));
            e = at(e);
        }
        return e;
    }

    // Must be called exactly once for each cell that becomes "a"; a second call for the same cell
    // would declare a row full too early.
    void countDistinguished(Index row) {
        if (++distinguishedCount_[static_cast<std::size_t>(row)] == problem_.columns) full_ = true;
    }

    // Both entries must belong to one column, as the whole smaller class is queued under a single
    // column. Any member will do, since the roots are looked up here.
    void join(Index a, Index b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        const auto ua = static_cast<std::size_t>(a);
        const auto ub = static_cast<std::size_t>(b);
        // This has to come before the lists are spliced, because the plain class may be the bigger
        // one. With 3 plain cells and 1 "a" cell, 3 cells are counted here, yet only the "a" cell
        // is queued below.
        if (isDistinguished_[ua] != isDistinguished_[ub]) {
            // Each cell becomes "a" once, so this walk costs O(cells) in all.
            const Index plain = isDistinguished_[ua] ? b : a;
            for (Index e = head_[static_cast<std::size_t>(plain)]; e >= 0;
                 e = next_[static_cast<std::size_t>(e)])
                countDistinguished(row_[static_cast<std::size_t>(e)]);
        }
        Index big = a;
        Index small = b;
        if (size_[ub] > size_[ua]) std::swap(big, small);
        const auto ubig = static_cast<std::size_t>(big);
        const auto usmall = static_cast<std::size_t>(small);
        for (Index e = head_[usmall]; e >= 0; e = next_[static_cast<std::size_t>(e)])
            changed_.emplace_back(row_[static_cast<std::size_t>(e)], column_[usmall]);
        parent_[usmall] = big;
        size_[ubig] += size_[usmall];
        next_[static_cast<std::size_t>(tail_[ubig])] = head_[usmall];
        tail_[ubig] = tail_[usmall];
        // Size alone picks the surviving root, so the flag has to be carried over from either
        // side.
        isDistinguished_[ubig] =
            static_cast<std::uint8_t>(isDistinguished_[ubig] | isDistinguished_[usmall]);
    }

    // -- signatures ----------------------------------------------------------
    // The classes of the row's left-side cells, or false when one of them is
    // the row's own symbol, so that the row agrees with no other row.
    bool signature(Index d, Index row, std::vector<Index>& out) {
        out.clear();
        const auto dependency = static_cast<std::size_t>(d);
        for (const Index* c = problem_.left.begin(dependency); c != problem_.left.end(dependency); ++c) {
            // A plain lookup, so that asking for a signature never creates a cell.
            const Index e = lookup(row, *c);
            if (e < 0) return false;
            out.push_back(find(e));
        }
        return true;
    }

    // Starts from the dependency, so equal roots under two dependencies usually hash apart. The
    // hash only filters: visit still compares the dependency and the roots.
    static std::uint64_t hashOf(Index d, const std::vector<Index>& sig) {
        std::uint64_t h = mix(static_cast<std::uint64_t>(d));
        for (Index root : sig) h = mix(h ^ static_cast<std::uint64_t>(root));
        return h;
    }

    // Finds an earlier row with the same signature and makes the two agree, or records this row as
    // the one to compare with. A matching row is not stored: its left-side cells share classes
    // with the recorded row's, so later joins change both signatures alike.
    void visit(Index d, Index row) {
        if (!signature(d, row, query_)) return;
        const std::uint64_t h = hashOf(d, query_);
        // Growing comes before the mask is taken, since it replaces the table. It overwrites
        // candidate_ but leaves query_ and the roots alone, so h stays valid.
        if ((groupCount_ + 1) * 2 > groupSlots_.size()) growGroups();
        const std::size_t mask = groupSlots_.size() - 1;
        std::size_t s = static_cast<std::size_t>(h) & mask;
        for (;; s = (s + 1) & mask) {
            GroupSlot& slot = groupSlots_[s];
            if (slot.row < 0) break;
            // An entry whose row has moved on holds a signature with a class
            // that has since been joined away; no row can produce it again.
            if (slot.hash != h || slot.dependency != d) continue;
            if (!signature(d, slot.row, candidate_) || candidate_ != query_) continue;
            // A row meets itself when several of its left-side cells were queued, and then there
            // is nothing to join.
            if (slot.row != row) agree(d, slot.row, row);
            return;
        }
        groupSlots_[s] = {h, d, row};
        ++groupCount_;
    }

    void agree(Index d, Index earlier, Index later) {
        const auto dependency = static_cast<std::size_t>(d);
        for (const Index* y = problem_.right.begin(dependency);
             y != problem_.right.end(dependency) && !full_; ++y)
            join(entryOf(earlier, *y), entryOf(later, *y));
    }

    // Rebuilds the table with only the entries whose current signature still gives the stored
    // hash. groupCount_ is counted afresh, because stale entries fill slots until they are dropped
    // here.
    void growGroups() {
        std::vector<GroupSlot> old = std::move(groupSlots_);
        groupSlots_.assign(std::max<std::size_t>(64, old.size() * 2), GroupSlot{});
        groupCount_ = 0;
        const std::size_t mask = groupSlots_.size() - 1;
        for (const GroupSlot& slot : old) {
            if (slot.row < 0) continue;
            if (!signature(slot.dependency, slot.row, candidate_) ||
                hashOf(slot.dependency, candidate_) != slot.hash)
                continue;  // stale: dropped
            std::size_t s = static_cast<std::size_t>(slot.hash) & mask;
            while (groupSlots_[s].row >= 0) s = (s + 1) & mask;
            groupSlots_[s] = slot;
            ++groupCount_;
        }
    }

    // An entry of -1 marks a free slot; key cannot, as 0 is the key of row 0, column 0.
    struct CellSlot {
        std::uint64_t key = 0;
        Index entry = -1;
    };
    struct GroupSlot {
        std::uint64_t hash = 0;
        Index dependency = -1;
        Index row = -1;
    };

    const Problem& problem_;
    const Lists& byLeft_;
    std::vector<Index> distinguishedRoot_;   // per column, an entry of its "a" class
    std::vector<Index> distinguishedCount_;  // per row, its "a" cells
    bool full_ = false;

    // Empty when the hash table is in use, which is how lookup and entryOf tell the two apart.
    std::vector<Index> denseCells_;
    std::vector<CellSlot> cellSlots_;
    // Indexed by entry. size_, head_, tail_ and isDistinguished_ are kept up to date only at a
    // class's root; next_ threads the members from head_ to tail_, ending in -1.
    std::vector<Index> row_, column_, parent_, size_, head_, tail_, next_;
    std::vector<std::uint8_t> isDistinguished_;

    std::vector<GroupSlot> groupSlots_;
    std::size_t groupCount_ = 0;
    std::vector<std::pair<Index, Index>> changed_;  // (row, column) of cells that changed class
    // Scratch signatures, kept as members to reuse their storage. They are separate because query_
    // must survive while candidate_ is refilled for each row compared.
    std::vector<Index> query_, candidate_;
};

}  // namespace

bool congruenceFindsFullRow(const Problem& problem, const Lists& byLeft, bool hashedCells) {
    return CongruenceClosure(problem, byLeft, hashedCells).findsFullRow();
}
