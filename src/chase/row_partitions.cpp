#include "chase/row_partitions.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>

#include "chase/cell_table.h"
#include "chase/signature_table.h"
#include "problem/column_order.h"

namespace {

// Lookup results besides a shared class's number.
constexpr Index kDistinguishedClass = -1;
constexpr Index kPrivate = -2;

// Dependencies waiting to be looked at, each at most once, first come first
// served: the changes made while the queue is worked off pile up, so a
// dependency is looked at once for many changes to its columns.
class DependencyQueue {
public:
    // Full, every dependency queued in order, or empty.
    explicit DependencyQueue(std::size_t dependencies, bool full = true)
        : ring_(dependencies + 1), queued_(dependencies, 0) {
        for (std::size_t d = 0; full && d < dependencies; ++d) push(static_cast<Index>(d));
    }
    void push(Index d) {
        auto& flag = queued_[static_cast<std::size_t>(d)];
        if (flag) return;
        flag = 1;
        ring_[tail_] = d;
        tail_ = tail_ + 1 == ring_.size() ? 0 : tail_ + 1;
    }
    bool empty() const { return head_ == tail_; }
    Index pop() {
        const Index d = ring_[head_];
        head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
        queued_[static_cast<std::size_t>(d)] = 0;
        return d;
    }

private:
    std::vector<Index> ring_;
    std::vector<std::uint8_t> queued_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

// Each row's count of "a" cells, bit-sliced: plane p holds bit p of every
// row's count, 64 rows a word, so a word of rows gaining "a" in one column
// is counted with a few word operations instead of one per row (a left side
// that names no column gives every row every right column).
class RowCounters {
public:
    RowCounters(const Problem& problem, std::size_t words)
        : words_(words), target_(static_cast<std::uint64_t>(problem.columns)) {
        while ((target_ >> planes_) != 0) ++planes_;
        bits_.assign(planes_ * words_, 0);
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            const std::uint64_t count = problem.rows.length(r);
            for (std::size_t p = 0; p < planes_; ++p)
                if ((count >> p) & 1) bits_[p * words_ + (r >> 6)] |= std::uint64_t{1} << (r & 63);
        }
    }
    // One more "a" cell for each row in bits of the word.
    void add(std::size_t word, std::uint64_t bits) {
        for (std::size_t p = 0; p < planes_ && bits; ++p) {
            std::uint64_t& plane = bits_[p * words_ + word];
            const std::uint64_t carry = plane & bits;
            plane ^= bits;
            bits = carry;
        }
    }
    // The rows of the word with "a" in every column.
    std::uint64_t full(std::size_t word) const {
        std::uint64_t rows = ~std::uint64_t{0};
        for (std::size_t p = 0; p < planes_; ++p) {
            const std::uint64_t plane = bits_[p * words_ + word];
            rows &= ((target_ >> p) & 1) ? plane : ~plane;
        }
        return rows;
    }

private:
    std::size_t words_;
    std::uint64_t target_;
    std::size_t planes_ = 0;
    std::vector<std::uint64_t> bits_;  // [plane * words + word]
};

// Items default-made in chunks of a fixed size, indexed like an array: growing
// never moves one, and a chunk costs one allocation for thousands of items.
template <class T>
class StableArray {
public:
    std::size_t size() const { return size_; }
    T& emplace_back() {
        if ((size_ >> kShift) == chunks_.size()) chunks_.emplace_back(new T[kChunk]);
        return (*this)[size_++];
    }
    T& back() { return (*this)[size_ - 1]; }
    T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }

private:
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

struct SharedClass {
    RowSet members;
    Index column = 0;
    Index parent = 0;  // itself while alive; where it went (a class or "a") once gone
    Index lowest = 0;  // the lowest member row: its symbol is the class's
};

// The shared classes of one column. A class whose members are bits is
// looked up by its bits, so those are kept apart; the list of the others may
// hold classes that have since gone, dropped when met.
// The cells of one column that joined a shared class while it was a list:
// row to the class that holds it now (a class merged into another has its
// rows' entries rewritten, which costs no more than noting them changed,
// so a lookup reads one place, never a chain of merges). A table while
// they are few, an array of every row once they are a quarter of the rows,
// where the table (eight bytes a slot, at most half of them taken) would
// take more: a column of thousands of small classes costs four bytes a
// cell.
class ColumnCells {
public:
    bool array() const { return !dense_.empty(); }
    Index find(Index row) const {
        if (!dense_.empty()) return dense_[static_cast<std::size_t>(row)];
        return sparse_.find(static_cast<std::uint32_t>(row));
    }
    // Names k for the row if it has an entry; a row without one is left so.
    void rewrite(Index row, Index k) {
        if (dense_.empty()) {
            sparse_.replace(static_cast<std::uint32_t>(row), k);
        } else if (dense_[static_cast<std::size_t>(row)] >= 0) {
            dense_[static_cast<std::size_t>(row)] = k;
        }
    }
    void prefetch(Index row) const {
        if (!dense_.empty()) __builtin_prefetch(&dense_[static_cast<std::size_t>(row)]);
        else sparse_.prefetch(static_cast<std::uint32_t>(row));
    }
    void insert(Index row, Index k, Index rows) {
        if (dense_.empty()) {
            sparse_.insert(static_cast<std::uint32_t>(row), k);
            if (++count_ * 4 < static_cast<std::size_t>(rows)) return;
            // The table names each row's class as it is now.
            dense_.assign(static_cast<std::size_t>(rows), -1);
            for (Index r = 0; r < rows; ++r) dense_[static_cast<std::size_t>(r)] = sparse_.find(static_cast<std::uint32_t>(r));
            sparse_ = BasicCellTable<std::uint32_t>();
            return;
        }
        dense_[static_cast<std::size_t>(row)] = k;
    }

private:
    BasicCellTable<std::uint32_t> sparse_;
    std::vector<Index> dense_;
    std::size_t count_ = 0;
};

struct ColumnClasses {
    std::vector<Index> dense;
    std::vector<Index> sparse;
    ColumnCells cells;
};

// Per dependency, the first dependency (itself or an earlier one) with the
// same left side, and with right also the same right side; -1 for those
// skip marks. A flat table of the first of each, hashed on the sides:
// linear in their sizes.
std::vector<Index> firstOfSame(const Problem& problem, bool right, const std::vector<std::uint8_t>* skip) {
    const std::size_t dependencies = problem.dependencies();
    std::vector<Index> first(dependencies, -1);
    std::size_t size = 64;
    while (size < 2 * dependencies) size *= 2;
    std::vector<Index> slots(size, -1);
    auto same = [&](const Lists& side, std::size_t a, std::size_t b) {
        return std::equal(side.begin(a), side.end(a), side.begin(b), side.end(b));
    };
    for (std::size_t d = 0; d < dependencies; ++d) {
        if (skip && (*skip)[d]) continue;
        std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            hash = (hash ^ static_cast<std::uint32_t>(*x)) * 0xBF58476D1CE4E5B9ULL;
        if (right) {
            hash = (hash ^ 0xFFFFFFFFULL) * 0x94D049BB133111EBULL;  // where the left side ends
            for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y)
                hash = (hash ^ static_cast<std::uint32_t>(*y)) * 0xBF58476D1CE4E5B9ULL;
        }
        hash ^= hash >> 31;
        for (std::size_t i = static_cast<std::size_t>(hash) & (size - 1);; i = (i + 1) & (size - 1)) {
            if (slots[i] < 0) {
                slots[i] = static_cast<Index>(d);
                first[d] = static_cast<Index>(d);
                break;
            }
            const auto other = static_cast<std::size_t>(slots[i]);
            if (same(problem.left, other, d) && (!right || same(problem.right, other, d))) {
                first[d] = static_cast<Index>(other);
                break;
            }
        }
    }
    return first;
}

// Per dependency, 1 when an earlier one has the same left and the same right
// side: such a copy can change nothing that its first does not, and the
// fixpoint looks at each change once for each dependency on its column, so
// thousands of copies of a few would cost thousands of times the work.
std::vector<std::uint8_t> markRepeats(const Problem& problem) {
    const std::vector<Index> first = firstOfSame(problem, true, nullptr);
    std::vector<std::uint8_t> repeats(first.size(), 0);
    for (std::size_t d = 0; d < first.size(); ++d) repeats[d] = first[d] != static_cast<Index>(d);
    return repeats;
}

// Per dependency, the first dependency with the same left side (itself for
// the first), or -1 for a repeat: X -> Y and X -> Z together are X -> YZ, so
// the dependencies of one left side are looked at as one, their rows
// grouped and signed once, and each right column equated under its own
// dependency.
std::vector<Index> firstOfLeftSides(const Problem& problem, const std::vector<std::uint8_t>& repeats) {
    return firstOfSame(problem, false, &repeats);
}


}  // namespace

class RowPartitions::State {
    // Rows 64 * word + each bit.
    struct PendingWord {
        std::size_t word;
        std::uint64_t bits;
    };
    // A column's changed rows, for the left sides of several columns that
    // read it: a row alone as itself, a word of several rows as kWordMark |
    // word and then its bits, low half first. Most entries are one row (a
    // cell that joined a class), and a log is kept until its slowest reader
    // has read it, so four bytes for those and twelve for a word.
    struct ChangeLog {
        std::vector<std::uint32_t> items;
        std::size_t dropped = 0;     // items read by every dependency and dropped
        std::size_t keptAtTrim = 0;  // items left by the last trim
        std::size_t sharedRows = 0;  // rows that ever held a shared symbol in the column
    };
    static constexpr std::uint32_t kWordMark = std::uint32_t{1} << 31;

public:
    State(const Problem& problem, const Lists& byLeft, const Lists& byRight, RowSetShape shape,
          StepLog* steps, std::uint64_t bulkGainRows, std::uint64_t signatureSplitRows, std::uint64_t wholeLogAbove,
          std::uint64_t signatureScanRows)
        : problem_(problem), byLeft_(byLeft), byRight_(byRight), steps_(steps),
          space_(RowSpace::of(static_cast<Index>(problem.rows.size()), shape)),
          bulkGainRows_(bulkGainRows ? bulkGainRows : static_cast<std::uint64_t>(space_.words) + 64),
          splitAbove_(signatureSplitRows ? signatureSplitRows : 8),
          wholeLogAbove_(wholeLogAbove ? wholeLogAbove : 2 * static_cast<std::uint64_t>(space_.words) + 9),
          wholeByCost_(wholeLogAbove == 0),
          scanUpTo_(signatureScanRows ? signatureScanRows : 8),
          columns_(static_cast<std::size_t>(problem.columns)), distinguished_(columns_),
          distinguishedCount_(problem, space_.words), flags_(columns_, 0),
          witness_(problem.right.items.size(), -1), bulkQueue_(problem.dependencies(), false),
          deltaQueue_(problem.dependencies(), false), everythingQueue_(problem.dependencies(), false),
          repeats_(markRepeats(problem)) {
        for (std::size_t d = 0; d < problem.dependencies(); ++d) {
            if (repeats_[d]) usage_.repeatsLeftOut = true;
            else everythingQueue_.push(static_cast<Index>(d));
        }
        {
            const std::vector<Index> first = firstOfLeftSides(problem, repeats_);
            const std::size_t dependencies = problem.dependencies();
            sameLeft_ = groupInto(dependencies, [&](auto&& put) {
                for (std::size_t d = 0; d < dependencies; ++d)
                    if (first[d] >= 0)
                        for (std::size_t u = problem.right.start[d]; u < problem.right.start[d + 1]; ++u)
                            put(static_cast<std::size_t>(first[d]), static_cast<Index>(u));
            });
            unitDependency_.resize(problem.right.items.size());
            for (std::size_t d = 0; d < dependencies; ++d) {
                for (std::size_t u = problem.right.start[d]; u < problem.right.start[d + 1]; ++u)
                    unitDependency_[u] = static_cast<Index>(d);
                if (first[d] >= 0 && first[d] != static_cast<Index>(d)) {
                    follower_.resize(dependencies, 0);
                    follower_[d] = 1;
                }
            }
        }
        for (std::size_t r = 0; r < problem.rows.size(); ++r) {
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                distinguished_[static_cast<std::size_t>(*c)].pushBack(static_cast<Index>(r), space_);
            if (problem.rows.length(r) == columns_ && fullRow_ < 0) fullRow_ = static_cast<Index>(r);
        }
        if (shape == RowSetShape::kChosen) distinguishedInBits();
        for (const RowSet& set : distinguished_) usage_.denseSets = usage_.denseSets || set.dense();
        roundOf_.assign(columns_, 0);
        anchor_.reserve(columns_);
        for (const RowSet& set : distinguished_) anchor_.push_back(set.first());
        pending_.resize(columns_);
        queuedColumn_.assign(columns_, 0);
        joinRows_.resize(columns_);
        queuedJoin_.assign(columns_, 0);
        rank_ = columnRanks(problem, byLeft);
        // Left columns name the first dependency of each left side, right
        // columns each dependency.
        auto split = [&](const Lists& by, Lists& into, bool oneColumn, bool firsts) {
            for (std::size_t c = 0; c < columns_; ++c) {
                for (const Index* d = by.begin(c); d != by.end(c); ++d) {
                    const auto dependency = static_cast<std::size_t>(*d);
                    if (repeats_[dependency] || (firsts && isFollower(dependency))) continue;
                    if ((problem.left.length(dependency) == 1) == oneColumn) into.items.push_back(*d);
                }
                into.close();
            }
        };
        split(byLeft, oneLeft_, true, true);
        split(byLeft, manyLeft_, false, true);
        // Each column's units on right sides that are not one column, of
        // which the first waitingCount_ have not yet been seen active (a
        // unit made active elsewhere leaves when passOn next meets it): the
        // dependencies first, each then turned into its unit of the column.
        split(byRight, waitingUnits_, false, false);
        waitingCount_.resize(columns_);
        for (std::size_t c = 0; c < columns_; ++c) {
            waitingCount_[c] = static_cast<std::uint32_t>(waitingUnits_.length(c));
            for (std::size_t i = waitingUnits_.start[c]; i < waitingUnits_.start[c + 1]; ++i) {
                const auto dependency = static_cast<std::size_t>(waitingUnits_.items[i]);
                const Index* at = std::lower_bound(problem.right.begin(dependency), problem.right.end(dependency),
                                                   static_cast<Index>(c));
                waitingUnits_.items[i] = static_cast<Index>(at - problem.right.items.data());
            }
        }
        groupHolder_.assign(problem.dependencies(), -1);
        if (!manyLeft_.items.empty()) {
            readFrom_.assign(problem.left.items.size(), 0);
            logOf_.assign(columns_, -1);
            for (std::size_t c = 0; c < columns_; ++c)
                if (manyLeft_.length(c) > 0) {
                    logOf_[c] = static_cast<Index>(changeLogs_.size());
                    changeLogs_.emplace_back();
                }
            sharedBits_.resize(changeLogs_.size());
        }
        passesOn_.assign(columns_, 0);
        for (std::size_t c = 0; c < columns_; ++c) passesOn_[c] = byLeft.length(c) > 0 || waitingUnits_.length(c) > 0;
    }

    bool findsFullRow() {
        // Every unit whose witness the marking holds is active before any
        // row changes; from then on each new "a" cell is passed on once.
        for (std::size_t d = 0; d < problem_.dependencies() && fullRow_ < 0; ++d) {
            if (repeats_[d]) continue;
            const RowSet* group = distinguishedGroup(d);
            if (problem_.left.length(d) >= 2) groupHolder_[d] = group->first();
            spreadDistinguished(static_cast<Index>(d), group);
        }
        while (fullRow_ < 0) {
            if (!pendingColumns_.empty()) {
                const Index column = pendingColumns_.top().second;
                pendingColumns_.pop();
                const auto c = static_cast<std::size_t>(column);
                queuedColumn_[c] = 0;
                // Taken whole, and its room given back once passed on.
                std::vector<PendingWord> taken = std::move(pending_[c]);
                pending_[c] = std::vector<PendingWord>();
                std::sort(taken.begin(), taken.end(),
                          [](const PendingWord& a, const PendingWord& b) { return a.word < b.word; });
                std::vector<Index> rows;
                for (std::size_t i = 0; i < taken.size(); ++i) {
                    std::uint64_t bits = taken[i].bits;
                    while (i + 1 < taken.size() && taken[i + 1].word == taken[i].word) bits |= taken[++i].bits;
                    RowSet::forEachIn(taken[i].word, bits, [&](Index row) { rows.push_back(row); });
                }
                if (!rows.empty()) passOnRows(column, rows);
            } else if (!bulkQueue_.empty()) {
                // Both looks: "a" for active and newly active columns, and one
                // symbol on the right for each class of a one-column left side.
                // A left side of several columns has seen the rows among
                // its changes: "a" is all that is left to spread by bits.
                const Index d = bulkQueue_.pop();
                spreadDistinguished(d);
                if (fullRow_ < 0 && problem_.left.length(static_cast<std::size_t>(d)) < 2) applyEverywhere(d);
            } else if (!joinColumns_.empty()) {
                const Index column = joinColumns_.top().second;
                joinColumns_.pop();
                queuedJoin_[static_cast<std::size_t>(column)] = 0;
                // The column's list changes places with the scratch one, so
                // that a list's room is reused, not made anew for each turn.
                joinScratch_.clear();
                joinScratch_.swap(joinRows_[static_cast<std::size_t>(column)]);
                passOnJoins(column, joinScratch_);
            } else if (!deltaQueue_.empty()) {
                lookAtChanges(deltaQueue_.pop());
            } else if (!everythingQueue_.empty()) {
                applyEverywhere(everythingQueue_.pop());
            } else {
                return false;
            }
            flushDirtyColumns();
        }
        return true;
    }

    Index fullRow() const { return fullRow_; }

    void rowSymbols(Index first, Index count, Index* cells) const {
        // A column's classes for up to a word of rows first, then their
        // lowest rows: each class is a load far from the last (a tableau of
        // millions of classes of two rows), so they are started together
        // rather than waited out one by one.
        constexpr Index kAtOnce = 64;
        std::array<Index, kAtOnce> rows{};
        std::array<Index, kAtOnce> found{};
        for (Index from = first; from < first + count; from += kAtOnce, cells += kAtOnce * columns_) {
            const auto n = static_cast<std::size_t>(std::min(kAtOnce, first + count - from));
            for (std::size_t i = 0; i < n; ++i) rows[i] = from + static_cast<Index>(i);
            for (std::size_t c = 0; c < columns_; ++c) {
                Index* cell = cells + c;
                classesOf(rows.data(), n, static_cast<Index>(c), found.data());
                for (std::size_t i = 0; i < n; ++i)
                    if (found[i] >= 0) __builtin_prefetch(&classes_[static_cast<std::size_t>(found[i])].lowest);
                for (std::size_t i = 0; i < n; ++i, cell += columns_)
                    *cell = found[i] == kDistinguishedClass ? 0 : symbolOfClass(found[i], rows[i]);
            }
        }
    }
    const Usage& usage() const { return usage_; }

    Index symbolOf(Index row, Index column) const {
        if (distinguished_[static_cast<std::size_t>(column)].contains(row)) return 0;
        return symbolOfClass(classOf(row, column), row);
    }

private:
    // The symbol of a cell not holding "a" in shared class k, or in none
    // (kPrivate): the class's lowest row, or the row's own.
    Index symbolOfClass(Index k, Index row) const {
        return 1 + (k >= 0 ? classes_[static_cast<std::size_t>(k)].lowest : row);
    }

    // -- looking at a dependency ----------------------------------------------

    // "a" propagation, semi-naive: a unit (d, y) of dependency d: X -> Y is
    // active once some row holding "a" on all of X (its group) holds "a" in
    // y, its witness; from then on every row of the group holds "a" in y.
    // So a unit is made active once, giving its whole group y, and after
    // that each row that gains "a" is looked at once for each dependency
    // that names the column on either side: it joins a group, and takes the
    // active units' columns, or it is a group's first row with y, and makes
    // the unit active.

    // Makes every unit of d active whose group holds a witness.
    void spreadDistinguished(Index d) { spreadDistinguished(d, distinguishedGroup(static_cast<std::size_t>(d))); }
    // The same with d's group as it is now.
    void spreadDistinguished(Index d, const RowSet* group) {
        const auto dependency = static_cast<std::size_t>(d);
        if (group == nullptr || group->empty()) return;
        for (std::size_t u = problem_.right.start[dependency]; u < problem_.right.start[dependency + 1]; ++u) {
            if (witness_[u] >= 0) continue;
            const Index y = problem_.right.items[u];
            const RowSet& target = distinguished_[static_cast<std::size_t>(y)];
            const Index witness = RowSet::firstCommon(*group, target);
            if (witness < 0) continue;
            witness_[u] = witness;
            // Giving y changes no left column: the group stays as it is.
            if (group->size() >= 2 && !RowSet::isSubset(*group, target)) giveDistinguished(d, *group, y, witness);
        }
    }

    bool inGroup(std::size_t dependency, Index row) const {
        for (const Index* x = problem_.left.begin(dependency); x != problem_.left.end(dependency); ++x)
            if (!distinguished_[static_cast<std::size_t>(*x)].contains(row)) return false;
        return true;
    }

    // The rows (increasing, each once) have just gained "a" in column.
    // Where a one-column left side's anchor holds "a" in a right column that
    // has no shared symbols, they take it together, as one set, a word at a
    // time where the sets are bits; everything else is passed on row by row.
    void passOnRows(Index column, const std::vector<Index>& rows) {
        const auto c = static_cast<std::size_t>(column);
        if (anchor_[c] < 0) anchor_[c] = rows.front();
        const Index anchor = anchor_[c];
        bool gathered = false;
        newRound();
        for (const Index* first = oneLeft_.begin(c); first != oneLeft_.end(c) && fullRow_ < 0; ++first) {
            const auto group = static_cast<std::size_t>(*first);
            for (const Index* u = sameLeft_.begin(group); u != sameLeft_.end(group) && fullRow_ < 0; ++u) {
                const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
                const Index owner = ownerOf(static_cast<std::size_t>(*u));
                if (!firstInRound(y)) continue;
                RowSet& target = distinguished_[static_cast<std::size_t>(y)];
                if (slot(y) < 0 && target.contains(anchor)) {
                    usage_.wordsPassedOn = true;
                    if (!gathered) {
                        delta_.assign(rows.data(), rows.size(), space_);
                        gathered = true;
                    }
                    if (RowSet::isSubset(delta_, target)) continue;
                    markDirty(y, kDistinguishedChange);
                    target.unite(delta_, space_, [&](std::size_t w, std::uint64_t b) {
                        countDistinguished(y, w, b);
                        // Steps are logged one a row, as giving "a" logs them.
                        if (steps_) RowSet::forEachIn(w, b, [&](Index row) { steps_->add(owner, anchor, row, y); });
                    });
                    usage_.denseSets = usage_.denseSets || target.dense();
                    continue;
                }
                for (const Index row : rows) {
                    if (row == anchor) continue;
                    usage_.pairsPassedOn = true;
                    const Index pair[2] = {std::min(anchor, row), std::max(anchor, row)};
                    pair_.assign(pair, 2, space_);
                    equate(owner, pair_, y);
                    if (fullRow_ >= 0) return;
                }
            }
        }
        if (fullRow_ >= 0) return;
        if (manyLeft_.length(c) > 0) {
            words_.clear();
            for (const Index row : rows) addRow(words_, row);
            noteChanged(column, words_.data(), words_.size());
        }
        if (waitingCount_[c] == 0) return;
        for (const Index row : rows) {
            if (fullRow_ >= 0) return;
            passOn(row, column);
        }
    }

    // Row has just gained "a" in column, on the right of dependencies whose
    // left side is not one column: it may make the column active. (A row in
    // the group of a one-column left side shares its symbol here with the
    // whole group, which took "a" with it.)
    // Only the column's units still inactive are looked at: each one that
    // is active now leaves the list for good, so once all are, a row's new
    // "a" there costs nothing more.
    void passOn(Index row, Index column) {
        const auto c = static_cast<std::size_t>(column);
        Index* units = waitingUnits_.items.data() + waitingUnits_.start[c];
        std::uint32_t& count = waitingCount_[c];
        for (std::uint32_t i = 0; i < count && fullRow_ < 0;) {
            const auto u = static_cast<std::size_t>(units[i]);
            if (witness_[u] < 0) {
                const Index d = unitDependency_[u];
                if (!inGroup(static_cast<std::size_t>(d), row)) {
                    ++i;
                    continue;
                }
                usage_.unitsActivated = true;
                activate(d, u, row);
            }
            units[i] = units[--count];
        }
    }

    // A dependency whose left side is one column x keeps, from its first
    // look on, one symbol in each right column for the rows of each class of
    // x: so when a row joins a class of x, or two classes of x become one,
    // a pair of rows, one from each side, is made one symbol on the right,
    // and with them their classes. This costs a few steps per change of x,
    // where looking at all of x's classes again would cost their size.
    // The rows of a column's joins, each join two rows now of one class,
    // taken together: grouped by the class they are in now, each group is
    // equated once on the right of every one-column left side on the column.
    void passOnJoins(Index column, std::vector<Index>& rows) {
        const auto c = static_cast<std::size_t>(column);
        if (rows.size() == 2) {  // one join: its two rows are one class
            newRound();
            for (const Index* d = oneLeft_.begin(c); d != oneLeft_.end(c) && fullRow_ < 0; ++d)
                equateOnRight(*d, rows[0], rows[1]);
            return;
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        keyed_.clear();
        for (const Index row : rows)
            keyed_.emplace_back(distinguished_[c].contains(row) ? kDistinguishedClass : classOf(row, column), row);
        std::sort(keyed_.begin(), keyed_.end());
        std::vector<Index> members;
        for (std::size_t from = 0; from < keyed_.size() && fullRow_ < 0;) {
            std::size_t to = from + 1;
            while (to < keyed_.size() && keyed_[to].first == keyed_[from].first) ++to;
            if (to - from >= 2) {
                members.clear();
                for (std::size_t i = from; i < to; ++i) members.push_back(keyed_[i].second);
                joined_.assign(members.data(), members.size(), space_);
                newRound();
                for (const Index* first = oneLeft_.begin(c); first != oneLeft_.end(c) && fullRow_ < 0; ++first) {
                    usage_.pairsPassedOn = true;
                    const auto group = static_cast<std::size_t>(*first);
                    for (const Index* u = sameLeft_.begin(group); u != sameLeft_.end(group) && fullRow_ < 0; ++u) {
                        const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
                        if (firstInRound(y)) equate(ownerOf(static_cast<std::size_t>(*u)), joined_, y);
                    }
                }
            }
            from = to;
        }
    }

    void equateOnRight(Index d, Index first, Index second) {
        usage_.pairsPassedOn = true;
        const Index rows[2] = {std::min(first, second), std::max(first, second)};
        const auto group = static_cast<std::size_t>(d);
        for (const Index* u = sameLeft_.begin(group); u != sameLeft_.end(group) && fullRow_ < 0; ++u) {
            const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
            if (!firstInRound(y)) continue;
            pair_.assign(rows, 2, space_);
            equate(ownerOf(static_cast<std::size_t>(*u)), pair_, y);
        }
    }

    // Rows made one symbol in a column stay one symbol there, so within one
    // round (the same rows passed on to every one-column left side on a
    // column) a right column that an earlier dependency of the round has
    // equated them in is left alone: dependencies that repeat a right
    // column, as thousands of copies of a few can, cost nothing more.
    void newRound() {
        if (++round_ == 0) {
            std::fill(roundOf_.begin(), roundOf_.end(), 0);
            round_ = 1;
        }
    }
    bool firstInRound(Index y) {
        std::uint32_t& seen = roundOf_[static_cast<std::size_t>(y)];
        if (seen == round_) {
            usage_.rightRepeated = true;
            return false;
        }
        seen = round_;
        return true;
    }

    void activate(Index d, std::size_t unit, Index witness) {
        witness_[unit] = witness;
        const RowSet* group = distinguishedGroup(static_cast<std::size_t>(d));
        const Index y = problem_.right.items[unit];
        if (group->size() >= 2 && !RowSet::isSubset(*group, distinguished_[static_cast<std::size_t>(y)]))
            giveDistinguished(d, *group, y, witness);
    }

    // -- left sides of several columns: their changes ------------------------

    // Rows (words of them, increasing) whose cell in column has changed: it
    // gained "a", joined a class, or its class went into a larger one. They
    // wait once, in the column's log, and each dependency with the column on
    // a left side of several columns reads them at its next look from where
    // it left off, with every other change made before it.
    void noteChanged(Index column, const PendingWord* words, std::size_t count) {
        const auto c = static_cast<std::size_t>(column);
        if (manyLeft_.length(c) == 0 || count == 0) return;
        ChangeLog& log = changeLogs_[static_cast<std::size_t>(logOf_[c])];
        if (log.dropped + log.items.size() + 3 * count > UINT32_MAX) throw std::bad_alloc();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t bits = words[i].bits;
            if ((bits & (bits - 1)) == 0) {
                log.items.push_back(static_cast<std::uint32_t>(words[i].word * 64 + RowSet::lowestBit(bits)));
            } else {
                log.items.push_back(kWordMark | static_cast<std::uint32_t>(words[i].word));
                log.items.push_back(static_cast<std::uint32_t>(bits));
                log.items.push_back(static_cast<std::uint32_t>(bits >> 32));
            }
        }
        for (const Index* d = manyLeft_.begin(c); d != manyLeft_.end(c); ++d) deltaQueue_.push(*d);
    }

    // noteChanged for rows given in increasing order.
    void noteChangedRows(Index column, const Index* rows, std::size_t count) {
        if (manyLeft_.length(static_cast<std::size_t>(column)) == 0 || count == 0) return;
        changedWords_.clear();
        for (std::size_t i = 0; i < count; ++i) addRow(changedWords_, rows[i]);
        noteChanged(column, changedWords_.data(), changedWords_.size());
    }

    void noteChangedSet(Index column, const RowSet& rows) {
        if (manyLeft_.length(static_cast<std::size_t>(column)) == 0 || rows.empty()) return;
        changedWords_.clear();
        rows.forEach([&](Index row) { addRow(changedWords_, row); });
        noteChanged(column, changedWords_.data(), changedWords_.size());
    }

    static void addRow(std::vector<PendingWord>& words, Index row) {
        const auto word = static_cast<std::size_t>(row) >> 6;
        const std::uint64_t bit = std::uint64_t{1} << (row & 63);
        if (!words.empty() && words.back().word == word) words.back().bits |= bit;
        else words.push_back(PendingWord{word, bit});
    }

    // Dependency d (several left columns) looks at the rows changed on its
    // left side since its last look. Those now holding "a" on all of it join
    // its group; those holding "a" or a shared symbol in each of its columns
    // take their signature; the rest still hold a symbol of their own there
    // and agree with no other row. The work is the items read from the logs
    // and, for each word of rows they name, a word of each left column's "a"
    // rows.
    void lookAtChanges(Index d) {
        const auto dependency = static_cast<std::size_t>(d);
        const Index* begin = problem_.left.begin(dependency);
        const Index* end = problem_.left.end(dependency);
        if (lookWords_.size() < space_.words) lookWords_.assign(space_.words, 0);
        touched_.clear();
        for (const Index* x = begin; x != end; ++x) {
            ChangeLog& log = changeLogs_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
            std::uint32_t& read = readFrom_[static_cast<std::size_t>(x - problem_.left.items.data())];
            auto take = [&](std::size_t word, std::uint64_t bits) {
                if (!lookWords_[word]) touched_.push_back(word);
                lookWords_[word] |= bits;
            };
            // The whole column costs its words and a look at each of its rows
            // holding "a" or a shared symbol; the log, its unread items.
            const std::size_t unread = log.items.size() - (read - log.dropped);
            auto wholeCost = [&] {
                return space_.words + static_cast<std::size_t>(distinguished_[static_cast<std::size_t>(*x)].size()) +
                       log.sharedRows;
            };
            if (unread >= wholeLogAbove_ && (!wholeByCost_ || unread >= wholeCost())) {
                usage_.wholeColumns = true;
                // Every row holding "a" or a shared symbol here is taken as
                // changed, a word at a time; looking at a row again changes
                // nothing.
                const RowSet& distinguished = distinguished_[static_cast<std::size_t>(*x)];
                const std::vector<std::uint64_t>& shared = sharedBits_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
                if (distinguished.dense()) {
                    for (std::size_t w = 0; w < space_.words; ++w)
                        if (const std::uint64_t bits = distinguished.wordBits(w) | (shared.empty() ? 0 : shared[w])) take(w, bits);
                } else {
                    distinguished.forEach([&](Index row) {
                        take(static_cast<std::size_t>(row) >> 6, std::uint64_t{1} << (row & 63));
                    });
                    for (std::size_t w = 0; w < shared.size(); ++w)
                        if (shared[w]) take(w, shared[w]);
                }
            } else {
                const std::uint32_t* item = log.items.data() + (read - log.dropped);
                const std::uint32_t* last = log.items.data() + log.items.size();
                while (item != last) {
                    if (*item & kWordMark) {
                        take(*item & ~kWordMark, item[1] | static_cast<std::uint64_t>(item[2]) << 32);
                        item += 3;
                    } else {
                        take(*item >> 6, std::uint64_t{1} << (*item & 63));
                        ++item;
                    }
                }
            }
            read = static_cast<std::uint32_t>(log.dropped + log.items.size());
            if (log.items.size() >= 2 * log.keptAtTrim + 64) trim(*x, log);
        }
        // In word order: a sort of a few words, or a pass over all of them.
        if (touched_.size() * 8 < space_.words) {
            std::sort(touched_.begin(), touched_.end());
        } else {
            touched_.clear();
            for (std::size_t w = 0; w < space_.words; ++w)
                if (lookWords_[w]) touched_.push_back(w);
        }
        // A row that holds its own symbol in a column agrees with no other
        // row there: only rows holding "a" or a shared symbol in every
        // column are signed, a word at a time.
        sharedOf_.clear();
        for (const Index* x = begin; x != end; ++x) {
            const std::vector<std::uint64_t>& bits = sharedBits_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
            sharedOf_.push_back(bits.empty() ? nullptr : bits.data());
        }
        joining_.clear();
        signed_.clear();
        Index joiningCount = 0, signedCount = 0;
        for (const std::size_t word : touched_) {
            const std::uint64_t bits = lookWords_[word];
            lookWords_[word] = 0;
            // group: "a" in every column; agreeing: "a" or a shared symbol
            // in every column.
            std::uint64_t group = bits;
            std::uint64_t agreeing = bits;
            for (const Index* x = begin; x != end && agreeing; ++x) {
                const std::uint64_t a = distinguished_[static_cast<std::size_t>(*x)].wordBits(word);
                const std::uint64_t* shared = sharedOf_[static_cast<std::size_t>(x - begin)];
                group &= a;
                agreeing &= a | (shared ? shared[word] : 0);
            }
            group &= agreeing;
            const std::uint64_t rest = agreeing & ~group;
            if (group) {
                joining_.push_back(PendingWord{word, group});
                joiningCount += RowSet::popcount(group);
            }
            if (rest) {
                signed_.push_back(PendingWord{word, rest});
                signedCount += RowSet::popcount(rest);
            }
        }
        if (joiningCount > 0) {
            joiningSet_.assignWords(joining_.data(), joining_.size(), joiningCount, space_);
            joinGroup(d, joiningSet_);
        }
        if (signedCount > 0 && fullRow_ < 0) {
            signedSet_.assignWords(signed_.data(), signed_.size(), signedCount, space_);
            signRows(d, signedSet_);
        }
    }

    // Drops the items of a column's log that every dependency reading it has
    // read.
    void trim(Index column, ChangeLog& log) {
        const auto c = static_cast<std::size_t>(column);
        std::size_t lowest = log.dropped + log.items.size();
        for (const Index* d = manyLeft_.begin(c); d != manyLeft_.end(c); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            const Index* at = std::lower_bound(problem_.left.begin(dependency), problem_.left.end(dependency), column);
            lowest = std::min<std::size_t>(lowest, readFrom_[static_cast<std::size_t>(at - problem_.left.items.data())]);
        }
        const std::size_t drop = lowest - log.dropped;
        log.items.erase(log.items.begin(), log.items.begin() + static_cast<std::ptrdiff_t>(drop));
        log.dropped += drop;
        log.keptAtTrim = log.items.size();
        if (log.items.empty()) log.items.shrink_to_fit();
    }

    // The rows of d that may have taken a new signature: each is equated on
    // the right with the other rows of its signature, found through its
    // smallest class when that is small (signByClass), else with the row
    // that holds it in the table. A batch of many rows is first split into
    // its parts of one signature: on a left side of two columns by both
    // classes at once (signPairs), on a longer one by the classes of each
    // left column in turn, a word of rows at a time where that is cheaper
    // than a row at a time: a class of thousands of rows made at once is
    // then a few parts, not a lookup per row.
    void signRows(Index d, const RowSet& rows) {
        const auto dependency = static_cast<std::size_t>(d);
        // known: the part's classes as the split found them, or null. One
        // that is still alive still holds the part's rows, since classes
        // move whole; one gone has the part's rows looked for again.
        auto sign = [&](Index row, const RowSet* part, const Index* known) {
            ids_.clear();
            bool shared = false;
            const std::size_t count = problem_.left.length(dependency);
            if (known != nullptr && std::all_of(known, known + count, [&](Index k) { return k < 0 || alive(k); })) {
                ids_.assign(known, known + count);
                shared = std::any_of(known, known + count, [](Index k) { return k >= 0; });
            } else {
                known = nullptr;
            }
            for (const Index* x = problem_.left.begin(dependency); x != problem_.left.end(dependency) && known == nullptr;
                 ++x) {
                if (distinguished_[static_cast<std::size_t>(*x)].contains(row)) {
                    ids_.push_back(kDistinguishedClass);
                    continue;
                }
                const Index k = classOf(row, *x);
                if (k < 0) return;  // its own symbol: it agrees with no other row
                shared = true;
                ids_.push_back(k);
            }
            if (!shared) return;  // "a" on every column: it joined the group
            std::size_t smallest = 0;
            for (std::size_t i = 0; i < ids_.size(); ++i)
                if (ids_[i] >= 0 && (ids_[smallest] < 0 || sizeOf(ids_[i]) < sizeOf(ids_[smallest]))) smallest = i;
            if (static_cast<std::uint64_t>(sizeOf(ids_[smallest])) <= scanUpTo_) {
                signByClass(d, row, part, smallest);
                return;
            }
            const Index holder = signatures_.holderOrInsert(d, ids_.data(), ids_.size(), row,
                                                            [&](Index k) { return !alive(k); });
            const bool met = holder >= 0 && holder != row && (part == nullptr || !part->contains(holder));
            if (met) usage_.signaturesMet = true;
            for (const Index* u = sameLeft_.begin(dependency); u != sameLeft_.end(dependency) && fullRow_ < 0; ++u) {
                const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
                const Index owner = ownerOf(static_cast<std::size_t>(*u));
                // The part is one symbol, and then one with the holder's.
                if (part != nullptr && part->size() >= 2) equate(owner, *part, y);
                if (met && fullRow_ < 0 && !sameSymbol(holder, row, y)) {
                    const Index pair[2] = {std::min(holder, row), std::max(holder, row)};
                    pair_.assign(pair, 2, space_);
                    equate(owner, pair_, y);
                }
            }
        };
        if (static_cast<std::uint64_t>(rows.size()) < splitAbove_) {
            rows.forEachWhile([&](Index row) {
                sign(row, nullptr, nullptr);
                return fullRow_ < 0;
            });
            return;
        }
        usage_.signaturesSplit = true;
        if (problem_.left.length(dependency) == 2 && !splitsByClass(rows, problem_.left.begin(dependency)[0])) {
            signPairs(d, rows, sign);
            return;
        }
        // Each part of a level keeps its class in that level's column and
        // the part of the level before it came from (partSteps_), so a
        // batch's split costs its rows once per column and a final part's
        // classes are gathered only when it is signed.
        std::vector<const RowSet*>& parts = signParts_[0];
        parts.clear();
        parts.push_back(&rows);
        const std::size_t count = problem_.left.length(dependency);
        if (partSteps_.size() < count) partSteps_.resize(count);
        std::size_t level = 0;
        for (const Index* x = problem_.left.begin(dependency); x != problem_.left.end(dependency) && !parts.empty(); ++x) {
            std::vector<const RowSet*>& next = signParts_[1];
            std::vector<std::pair<Index, Index>>& steps = partSteps_[level];
            next.clear();
            steps.clear();
            std::size_t used = 0;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                partClasses_.clear();
                split(*parts[p], *x, next, signPools_[level & 1], used);
                for (const Index k : partClasses_) steps.emplace_back(k, static_cast<Index>(p));
            }
            parts.swap(next);
            ++level;
        }
        if (level < count) return;  // no part agrees on every column
        partIds_.resize(count);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (fullRow_ >= 0) return;
            for (std::size_t at = p, l = count; l-- > 0;) {
                partIds_[l] = partSteps_[l][at].first;
                at = static_cast<std::size_t>(partSteps_[l][at].second);
            }
            sign(parts[p]->first(), parts[p], partIds_.data());
        }
    }

    // A row (or a part of rows of one signature, row its first) whose
    // signature ids_ has a small class at ids_[smallest]: the other rows of
    // that signature are found among the class's rows, with no entry kept.
    // Several rows can have moved into the signature at once (a class merged
    // into another), and those not yet looked at agree with one another but
    // not yet with the rest: so the row is equated with every row of the
    // signature it does not share a symbol with yet, not with one of them.
    // A look costs the class's rows, at most scanUpTo_, and a class that
    // grows past that has its rows looked at again (watchGrowth), so that
    // every row of a signature kept in the table has been looked up there.
    void signByClass(Index d, Index row, const RowSet* part, std::size_t smallest) {
        const auto dependency = static_cast<std::size_t>(d);
        const Index* left = problem_.left.begin(dependency);
        usage_.signaturesScanned = true;
        sameRows_.clear();
        classes_[static_cast<std::size_t>(ids_[smallest])].members.forEach([&](Index other) {
            if (other == row || (part != nullptr && part->contains(other))) return;
            for (std::size_t i = 0; i < ids_.size(); ++i) {
                if (i == smallest) continue;
                const bool same = ids_[i] < 0 ? distinguished_[static_cast<std::size_t>(left[i])].contains(other)
                                              : classes_[static_cast<std::size_t>(ids_[i])].members.contains(other);
                if (!same) return;
            }
            sameRows_.push_back(other);
        });
        const bool partAgrees = part != nullptr && part->size() >= 2;
        if (sameRows_.empty() && !partAgrees) return;  // a signature of its own: nothing to equate
        // Equating can change classes, so the rows are gathered first.
        for (const Index* u = sameLeft_.begin(dependency); u != sameLeft_.end(dependency) && fullRow_ < 0; ++u) {
            const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
            const Index owner = ownerOf(static_cast<std::size_t>(*u));
            if (partAgrees) equate(owner, *part, y);
            if (sameRows_.empty()) continue;
            // The row's set in y, asked for each other row: a load or a
            // short search, not a lookup of the other row's cell.
            const RowSet* same = symbolSet(row, y);
            for (const Index other : sameRows_) {
                if (fullRow_ >= 0 || (same != nullptr && same->contains(other))) continue;
                usage_.signaturesMet = true;
                const Index pair[2] = {std::min(other, row), std::max(other, row)};
                pair_.assign(pair, 2, space_);
                equate(owner, pair_, y);
                same = symbolSet(row, y);
            }
        }
    }

    // The rows sharing the cell's symbol: its "a" set or its class, or null
    // for a symbol of its own.
    const RowSet* symbolSet(Index row, Index y) const {
        const RowSet& distinguished = distinguished_[static_cast<std::size_t>(y)];
        if (distinguished.contains(row)) return &distinguished;
        const Index k = classOf(row, y);
        return k >= 0 ? &classes_[static_cast<std::size_t>(k)].members : nullptr;
    }

    // A class of rows grows from old rows to rows: once it is past the size
    // whose signatures are found through it, its rows take theirs from the
    // table, so every row of it is looked up there again.
    void watchGrowth(const SharedClass& shared, Index rows) {
        if (shared.members.empty() || static_cast<std::uint64_t>(shared.members.size()) > scanUpTo_ ||
            static_cast<std::uint64_t>(rows) <= scanUpTo_)
            return;
        usage_.classesOutgrewScan = true;
        noteChangedSet(shared.column, shared.members);
    }

    // A batch on a left side of two columns, split row by row: each row's
    // two classes at once, the rows grouped by them, and each part signed
    // in turn (a class it names that has gone since has its rows looked for
    // again).
    template <class Sign>
    void signPairs(Index d, const RowSet& rows, Sign&& sign) {
        usage_.groupsByRow = true;
        const Index* left = problem_.left.begin(static_cast<std::size_t>(d));
        pairKeyed_.clear();
        batchRows_.clear();
        rows.forEach([&](Index row) { batchRows_.push_back(row); });
        const std::size_t rowCount = batchRows_.size();
        batchClasses_.resize(2 * rowCount);
        classesOf(batchRows_.data(), rowCount, left[0], batchClasses_.data());
        classesOf(batchRows_.data(), rowCount, left[1], batchClasses_.data() + rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) {
            const Index k[2] = {batchClasses_[r], batchClasses_[rowCount + r]};
            // kPrivate: its own symbol, it agrees with no other row; "a" on
            // both: it joined the group.
            if (k[0] == kPrivate || k[1] == kPrivate || (k[0] < 0 && k[1] < 0)) continue;
            pairKeyed_.emplace_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(k[0])) << 32 |
                                        static_cast<std::uint32_t>(k[1]),
                                    batchRows_[r]);
        }
        // The rows grouped by their pair in a small table of the batch's
        // size, each part's rows chained in increasing order.
        const std::size_t count = pairKeyed_.size();
        unsigned bits = 4;
        while ((std::size_t{1} << bits) < 2 * count) ++bits;
        const std::size_t size = std::size_t{1} << bits;
        pairSlots_.assign(size, -1);
        pairNext_.assign(count, -1);
        pairHeads_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t key = pairKeyed_[i].first;
            // The top bits of the product, as many as the table has slots.
            std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
            auto keyAt = [&](Index slot) {
                return pairKeyed_[static_cast<std::size_t>(pairHeads_[static_cast<std::size_t>(slot)].first)].first;
            };
            while (pairSlots_[at] >= 0 && keyAt(pairSlots_[at]) != key) at = (at + 1) & (size - 1);
            if (pairSlots_[at] < 0) {
                pairSlots_[at] = static_cast<Index>(pairHeads_.size());
                pairHeads_.emplace_back(static_cast<Index>(i), static_cast<Index>(i));
            } else {
                std::pair<Index, Index>& head = pairHeads_[static_cast<std::size_t>(pairSlots_[at])];
                pairNext_[static_cast<std::size_t>(head.second)] = static_cast<Index>(i);
                head.second = static_cast<Index>(i);
            }
        }
        for (const auto& head : pairHeads_) {
            if (fullRow_ >= 0) return;
            const std::uint64_t key = pairKeyed_[static_cast<std::size_t>(head.first)].first;
            const Index ids[2] = {static_cast<Index>(static_cast<std::uint32_t>(key >> 32)),
                                  static_cast<Index>(static_cast<std::uint32_t>(key))};
            if (head.first == head.second) {
                sign(pairKeyed_[static_cast<std::size_t>(head.first)].second, nullptr, ids);
                continue;
            }
            pairRows_.clear();
            for (Index i = head.first; i >= 0; i = pairNext_[static_cast<std::size_t>(i)])
                pairRows_.push_back(pairKeyed_[static_cast<std::size_t>(i)].second);
            pairPart_.assign(pairRows_.data(), pairRows_.size(), space_);
            sign(pairRows_.front(), &pairPart_, ids);
        }
    }

    // Whether split goes through column x's classes for the group rather
    // than its rows.
    bool splitsByClass(const RowSet& group, Index x) const {
        const Index at = slot(x);
        std::size_t classCost = space_.words;
        if (at >= 0) {
            const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
            classCost += lists.dense.size() * space_.words + 2 * lists.sparse.size();
        }
        return group.dense() && classCost < static_cast<std::size_t>(group.size());
    }

    // Whether two rows hold one symbol in column y already.
    bool sameSymbol(Index first, Index second, Index y) const {
        const RowSet* same = symbolSet(first, y);
        return same != nullptr && same->contains(second);
    }

    // Appends the parts of group that agree on column x as well, single rows
    // included; rows holding their own symbol in x are left out. Class by
    // class, a word of rows at a time, when the group is in bits and the
    // column's classes cost less to go through than its rows. The class of
    // each part ("a" as kDistinguishedClass) goes to partClasses_.
    void split(const RowSet& group, Index x, std::vector<const RowSet*>& parts, std::deque<RowSet>& pool,
               std::size_t& used) {
        const RowSet& distinguished = distinguished_[static_cast<std::size_t>(x)];
        auto take = [&]() -> RowSet& {
            if (used == pool.size()) pool.emplace_back();
            return pool[used++];
        };
        if (splitsByClass(group, x)) {
            usage_.groupsByClass = true;
            auto part = [&](const RowSet& members, Index k) {
                RowSet& into = take();
                RowSet::intersect(group, members, into, space_);
                if (into.empty()) {
                    --used;
                } else {
                    parts.push_back(&into);
                    partClasses_.push_back(k);
                }
            };
            part(distinguished, kDistinguishedClass);
            forEachClass(x, [&](Index k) { part(classes_[static_cast<std::size_t>(k)].members, k); });
            return;
        }
        // Each row's class in x, then one part per class.
        usage_.groupsByRow = true;
        keyed_.clear();
        group.forEach([&](Index row) {
            if (distinguished.contains(row)) {
                keyed_.emplace_back(kDistinguishedClass, row);
            } else {
                const Index k = classOf(row, x);
                if (k >= 0) keyed_.emplace_back(k, row);
            }
        });
        std::sort(keyed_.begin(), keyed_.end());
        for (std::size_t from = 0; from < keyed_.size();) {
            std::size_t to = from + 1;
            while (to < keyed_.size() && keyed_[to].first == keyed_[from].first) ++to;
            rows_.clear();
            for (std::size_t i = from; i < to; ++i) rows_.push_back(keyed_[i].second);
            RowSet& into = take();
            into.assign(rows_.data(), rows_.size(), space_);
            parts.push_back(&into);
            partClasses_.push_back(keyed_[from].first);
            from = to;
        }
    }

    // Rows that now hold "a" on all of d's left side: they take each right
    // column that is active, make active those they hold, and share the
    // group's symbol in the others.
    void joinGroup(Index d, const RowSet& rows) {
        const auto dependency = static_cast<std::size_t>(d);
        Index& holder = groupHolder_[dependency];
        if (holder < 0) holder = rows.first();
        bool withHolder = false;
        for (const Index* unit = sameLeft_.begin(dependency); unit != sameLeft_.end(dependency) && fullRow_ < 0; ++unit) {
            const auto u = static_cast<std::size_t>(*unit);
            const Index y = problem_.right.items[u];
            const Index owner = ownerOf(u);
            const RowSet& target = distinguished_[static_cast<std::size_t>(y)];
            if (witness_[u] >= 0) {
                if (RowSet::isSubset(rows, target)) continue;
                usage_.rowsPassedOn = true;
                giveDistinguished(owner, rows, y, witness_[u]);
                continue;
            }
            const Index witness = RowSet::firstCommon(rows, target);
            if (witness >= 0) {
                usage_.unitsActivated = true;
                activate(owner, u, witness);
                continue;
            }
            if (!withHolder) {
                withHolder_.clear();
                rows.forEach([&](Index row) { withHolder_.push_back(row); });
                const auto place = std::lower_bound(withHolder_.begin(), withHolder_.end(), holder);
                if (place == withHolder_.end() || *place != holder) withHolder_.insert(place, holder);
                groupShared_.assign(withHolder_.data(), withHolder_.size(), space_);
                withHolder = true;
            }
            if (groupShared_.size() >= 2) equate(owner, groupShared_, y);
        }
    }

    // The rows holding "a" on every left column: from the smallest of
    // their sets, which bounds the work of each intersection after it.
    const RowSet* distinguishedGroup(std::size_t dependency) {
        const Index* begin = problem_.left.begin(dependency);
        const Index* end = problem_.left.end(dependency);
        if (begin == end) return &allRows();
        const Index* smallest = begin;
        for (const Index* x = begin + 1; x != end; ++x)
            if (distinguished_[static_cast<std::size_t>(*x)].size() <
                distinguished_[static_cast<std::size_t>(*smallest)].size())
                smallest = x;
        const RowSet* group = &distinguished_[static_cast<std::size_t>(*smallest)];
        for (const Index* x = begin; x != end && !group->empty(); ++x) {
            if (x == smallest) continue;
            RowSet& into = group == &intersection_[0] ? intersection_[1] : intersection_[0];
            RowSet::intersect(*group, distinguished_[static_cast<std::size_t>(*x)], into, space_);
            group = &into;
        }
        return group;
    }

    // Every group of agreeing rows, the ones on shared symbols included: the
    // classes of a one-column left side, or every row for one that names no
    // column. A left side of several columns is looked at whole once, at the
    // start: its rows holding "a" on all of it are then its only rows that
    // agree, and every change after that reaches it row by row
    // (lookAtChanges).
    void applyEverywhere(Index d) {
        const auto dependency = static_cast<std::size_t>(d);
        const Index* x = problem_.left.begin(dependency);
        const Index* end = problem_.left.end(dependency);
        std::vector<const RowSet*>& groups = groups_;
        groups.clear();
        if (x == end) {
            usage_.emptyLeftSides = true;
            groups.push_back(&allRows());
        } else if (x + 1 == end) {
            const auto column = static_cast<std::size_t>(*x);
            if (distinguished_[column].size() >= 2) groups.push_back(&distinguished_[column]);
            forEachClass(*x, [&](Index k) { groups.push_back(&classes_[static_cast<std::size_t>(k)].members); });
        } else {
            const RowSet* group = distinguishedGroup(dependency);
            if (group->size() >= 2) {
                firstGroup_.assign(nullptr, 0, space_);
                firstGroup_.unite(*group, space_, [](std::size_t, std::uint64_t) {});
                groups.push_back(&firstGroup_);
            }
        }
        for (const RowSet* group : groups)
            for (const Index* y = problem_.right.begin(dependency); y != problem_.right.end(dependency); ++y)
                equate(d, *group, *y);
    }

    // The rows of group agree on the dependency's left side: one symbol for
    // all of them in column y.
    void equate(Index d, const RowSet& group, Index y) {
        const RowSet& target = distinguished_[static_cast<std::size_t>(y)];
        const Index witness = RowSet::firstCommon(group, target);
        if (witness >= 0) {
            if (!RowSet::isSubset(group, target)) giveDistinguished(d, group, y, witness);
        } else {
            shareSymbol(d, group, y);
        }
    }

    // "a" for every row of group in column y; witness holds it already.
    // A row in a shared class takes its whole class along.
    void giveDistinguished(Index d, const RowSet& group, Index y, Index witness) {
        gainedRows_ = 0;
        giveDistinguishedRows(d, group, y, witness);
        // Rows gained by the thousand are passed on by looking at the
        // dependencies that name the column again, a word of rows at a time,
        // instead of row by row: a column gains that many at most 64 times.
        // The looks see all of the column, so what it had waiting goes too.
        if (gainedRows_ >= bulkGainRows_) {
            // Left sides of several columns still see each row: what they
            // keep is per row.
            const std::vector<PendingWord>& waiting = pending_[static_cast<std::size_t>(y)];
            noteChanged(y, waiting.data(), waiting.size());
            pending_[static_cast<std::size_t>(y)].clear();
            usage_.bulkGains = true;
            const auto c = static_cast<std::size_t>(y);
            for (const Index* e = byLeft_.begin(c); e != byLeft_.end(c); ++e)
                if (!repeats_[static_cast<std::size_t>(*e)]) bulkQueue_.push(*e);
            for (const Index* e = byRight_.begin(c); e != byRight_.end(c); ++e)
                if (!repeats_[static_cast<std::size_t>(*e)]) bulkQueue_.push(*e);
        }
    }

    void giveDistinguishedRows(Index d, const RowSet& group, Index y, Index witness) {
        const auto column = static_cast<std::size_t>(y);
        RowSet& target = distinguished_[column];
        markDirty(y, kDistinguishedChange);
        auto gained = [&](std::size_t word, std::uint64_t bits) { countDistinguished(y, word, bits); };
        if (slot(y) < 0) {
            // No shared symbols here: each row lacking "a" holds its own.
            target.unite(group, space_, [&](std::size_t word, std::uint64_t bits) {
                countDistinguished(y, word, bits);
                if (steps_)
                    RowSet::forEachIn(word, bits, [&](Index row) { steps_->add(d, witness, row, y); });
            });
            usage_.denseSets = usage_.denseSets || target.dense();
            return;
        }
        RowSet::difference(group, target, rows_);
        privateRows_.clear();
        for (const Index row : rows_) {
            if (target.contains(row)) continue;  // came with a class just now
            if (steps_) steps_->add(d, witness, row, y);
            const Index k = classOf(row, y);
            if (k < 0) {
                privateRows_.push_back(row);
                continue;
            }
            SharedClass& shared = classes_[static_cast<std::size_t>(k)];
            target.unite(shared.members, space_, gained);
            dropClass(k, kDistinguishedClass);
        }
        target.uniteRows(privateRows_.data(), privateRows_.size(), space_, gained);
        usage_.denseSets = usage_.denseSets || target.dense();
    }

    // One shared row symbol for every row of group in column y, none of
    // which holds "a" there. The largest class among them takes the others.
    void shareSymbol(Index d, const RowSet& group, Index y) {
        Index anchor = group.first();
        Index survivor = classOf(anchor, y);
        if (slot(y) >= 0) {
            for (const Index k : columnClasses_[static_cast<std::size_t>(slot(y))].dense) {
                const RowSet& members = classes_[static_cast<std::size_t>(k)].members;
                if (k == survivor || (survivor >= 0 && members.size() <= sizeOf(survivor))) continue;
                const Index common = RowSet::firstCommon(group, members);
                if (common >= 0) {
                    survivor = k;
                    anchor = common;
                }
            }
        }
        if (survivor >= 0) {
            const RowSet& members = classes_[static_cast<std::size_t>(survivor)].members;
            if (RowSet::isSubset(group, members)) return;  // one symbol already
            RowSet::difference(group, members, rows_);
        } else {
            rows_.clear();
            group.forEach([&](Index row) { rows_.push_back(row); });
        }
        usage_.sharedSymbols = true;
        markDirty(y, kSharedChange);
        privateRows_.clear();
        for (const Index row : rows_) {
            if (survivor >= 0 && classes_[static_cast<std::size_t>(survivor)].members.contains(row)) continue;
            if (steps_ && row != anchor) steps_->add(d, anchor, row, y);
            if (row != anchor && oneLeft_.length(static_cast<std::size_t>(y)) > 0) {
                std::vector<Index>& joined = joinRows_[static_cast<std::size_t>(y)];
                joined.push_back(anchor);
                joined.push_back(row);
                if (!queuedJoin_[static_cast<std::size_t>(y)]) {
                    queuedJoin_[static_cast<std::size_t>(y)] = 1;
                    joinColumns_.emplace(rank_[static_cast<std::size_t>(y)], y);
                }
            }
            const Index k = classOf(row, y);
            if (k < 0) privateRows_.push_back(row);
            else survivor = survivor >= 0 ? mergeClasses(survivor, k) : k;
        }
        if (privateRows_.empty()) return;
        if (survivor < 0) {
            survivor = newClass(y);
            classes_[static_cast<std::size_t>(survivor)].lowest = privateRows_.front();
        }
        noteChangedRows(y, privateRows_.data(), privateRows_.size());
        if (logOf_.size() > 0 && logOf_[static_cast<std::size_t>(y)] >= 0) {
            std::vector<std::uint64_t>& bits = sharedBits_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(y)])];
            if (bits.empty()) bits.assign(space_.words, 0);
            ChangeLog& log = changeLogs_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(y)])];
            for (const Index row : privateRows_) {
                std::uint64_t& word = bits[static_cast<std::size_t>(row) >> 6];
                const std::uint64_t bit = std::uint64_t{1} << (row & 63);
                log.sharedRows += (word & bit) == 0;
                word |= bit;
            }
        }
        SharedClass& shared = classes_[static_cast<std::size_t>(survivor)];
        watchGrowth(shared, shared.members.size() + static_cast<Index>(privateRows_.size()));
        const bool wasDense = shared.members.dense();
        shared.members.uniteRows(privateRows_.data(), privateRows_.size(), space_, [](std::size_t, std::uint64_t) {});
        shared.lowest = std::min(shared.lowest, privateRows_.front());
        if (!shared.members.dense()) {
            ColumnCells& cells = columnClasses_[static_cast<std::size_t>(slot(y))].cells;
            for (const Index row : privateRows_) cells.insert(row, survivor, space_.rows);
            usage_.cellArrays = usage_.cellArrays || cells.array();
        } else if (!wasDense) {
            becameDense(survivor);
        }
    }

    // -- classes --------------------------------------------------------------

    Index newClass(Index column) {
        const auto k = static_cast<Index>(classes_.size());
        classes_.emplace_back();
        classes_.back().column = column;
        classes_.back().parent = k;
        ColumnClasses& lists = columnClassesOf(column);
        lists.sparse.push_back(k);
        return k;
    }

    // The ColumnClasses of a column, or -1 while it has no shared class.
    Index slot(Index column) const {
        if (!(flags_[static_cast<std::size_t>(column)] & kHasClasses)) return -1;
        return slotOf_[static_cast<std::size_t>(column)];
    }

    ColumnClasses& columnClassesOf(Index column) {
        std::uint8_t& flags = flags_[static_cast<std::size_t>(column)];
        if (!(flags & kHasClasses)) {
            flags |= kHasClasses;
            if (slotOf_.empty()) slotOf_.assign(columns_, -1);
            slotOf_[static_cast<std::size_t>(column)] = static_cast<Index>(columnClasses_.size());
            columnClasses_.emplace_back();
        }
        return columnClasses_[static_cast<std::size_t>(slot(column))];
    }

    Index sizeOf(Index k) const { return classes_[static_cast<std::size_t>(k)].members.size(); }

    // Moves a class that has just become bits to the column's bits list.
    void becameDense(Index k) {
        usage_.denseClasses = true;
        usage_.denseSets = true;
        columnClassesOf(classes_[static_cast<std::size_t>(k)].column).dense.push_back(k);
    }

    // The smaller class goes into the larger; returns the one left.
    Index mergeClasses(Index a, Index b) {
        if (sizeOf(b) > sizeOf(a)) std::swap(a, b);
        SharedClass& into = classes_[static_cast<std::size_t>(a)];
        SharedClass& from = classes_[static_cast<std::size_t>(b)];
        // The rows of the smaller class change their class: at most log2 of
        // the rows times for each row and column.
        noteChangedSet(from.column, from.members);
        ColumnCells& cells = columnClasses_[static_cast<std::size_t>(slot(from.column))].cells;
        from.members.forEach([&](Index row) { cells.rewrite(row, a); });
        watchGrowth(into, into.members.size() + from.members.size());
        const bool wasDense = into.members.dense();
        into.members.unite(from.members, space_, [](std::size_t, std::uint64_t) {});
        into.lowest = std::min(into.lowest, from.lowest);
        dropClass(b, a);
        if (into.members.dense() && !wasDense) becameDense(a);
        return a;
    }

    // The class k has gone into another class or into "a".
    void dropClass(Index k, Index into) {
        SharedClass& shared = classes_[static_cast<std::size_t>(k)];
        if (shared.members.dense()) {
            std::vector<Index>& dense = columnClassesOf(shared.column).dense;
            dense.erase(std::find(dense.begin(), dense.end(), k));
        }
        shared.members.release();
        shared.parent = into;
    }

    bool alive(Index k) const { return classes_[static_cast<std::size_t>(k)].parent == k; }

    // The live shared classes of column x; drops the gone ones from its list.
    template <class Visit>
    void forEachClass(Index x, Visit&& visit) {
        const Index at = slot(x);
        if (at < 0) return;
        ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        for (const Index k : lists.dense) visit(k);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lists.sparse.size(); ++i) {
            const Index k = lists.sparse[i];
            if (!alive(k) || classes_[static_cast<std::size_t>(k)].members.dense()) continue;
            lists.sparse[kept++] = k;
            visit(k);
        }
        lists.sparse.resize(kept);
    }

    // The live shared class holding the cell, or kPrivate; the cell must not
    // hold "a".
    Index classOf(Index row, Index column) const {
        const Index at = slot(column);
        if (at < 0) return kPrivate;
        const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        const Index k = lists.cells.find(row);
        return k >= 0 ? k : inDenseClass(lists, row);
    }

    Index inDenseClass(const ColumnClasses& lists, Index row) const {
        for (const Index dense : lists.dense)
            if (classes_[static_cast<std::size_t>(dense)].members.contains(row)) return dense;
        return kPrivate;
    }

    // classOf of count rows in column, with kDistinguishedClass for a row
    // holding "a" there, into out. Each lookup is a load far from the last,
    // and a batch has no row waiting on another's: so the entries of rows a
    // few places ahead are loaded while a row is looked up, instead of
    // waiting out every miss in turn.
    void classesOf(const Index* rows, std::size_t count, Index column, Index* out) const {
        constexpr std::size_t kAhead = 8;
        const RowSet& distinguished = distinguished_[static_cast<std::size_t>(column)];
        const Index at = slot(column);
        if (at < 0) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = distinguished.contains(rows[i]) ? kDistinguishedClass : kPrivate;
            return;
        }
        const ColumnClasses& lists = columnClasses_[static_cast<std::size_t>(at)];
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) lists.cells.prefetch(rows[i]);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) lists.cells.prefetch(rows[i + kAhead]);
            if (distinguished.contains(rows[i])) {
                out[i] = kDistinguishedClass;
                continue;
            }
            const Index k = lists.cells.find(rows[i]);
            out[i] = k >= 0 ? k : inDenseClass(lists, rows[i]);
        }
    }

    // -- bookkeeping ----------------------------------------------------------

    // The "a" set of a column that holds a row for every eight words at the
    // start is bits from then on, while they all take at most 4 MB: the
    // signatures ask it for single rows millions of times, one load in bits
    // against a search of hundreds of rows in a list. It never loses a row,
    // so a pass over its words costs at most eight times its rows, as a pass
    // over a list would within that factor.
    void distinguishedInBits() {
        constexpr std::size_t kMostWords = std::size_t{1} << 19;
        std::size_t words = 0;
        for (RowSet& set : distinguished_) {
            if (set.dense() || static_cast<std::size_t>(set.size()) * 8 < space_.words) continue;
            if (words + space_.words > kMostWords) return;
            words += space_.words;
            set.makeBits(space_);
        }
    }

    void countDistinguished(Index column, std::size_t word, std::uint64_t bits) {
        distinguishedCount_.add(word, bits);
        const auto c = static_cast<std::size_t>(column);
        gainedRows_ += static_cast<std::uint64_t>(__builtin_popcountll(bits));
        if (passesOn_[c]) {
            std::vector<PendingWord>& waiting = pending_[c];
            if (!waiting.empty() && waiting.back().word == word) waiting.back().bits |= bits;
            else waiting.push_back(PendingWord{word, bits});
            if (!queuedColumn_[c]) {
                queuedColumn_[c] = 1;
                pendingColumns_.emplace(rank_[c], column);
            }
        }
        if (fullRow_ >= 0) return;
        if (const std::uint64_t full = distinguishedCount_.full(word) & bits)
            RowSet::forEachIn(word, full, [&](Index row) {
                if (fullRow_ < 0) fullRow_ = row;
            });
    }

    static constexpr std::uint8_t kDistinguishedChange = 1;
    static constexpr std::uint8_t kSharedChange = 2;
    static constexpr std::uint8_t kHasClasses = 4;

    void markDirty(Index column, std::uint8_t change) {
        std::uint8_t& flags = flags_[static_cast<std::size_t>(column)];
        if (!(flags & (kDistinguishedChange | kSharedChange))) dirtyColumns_.push_back(column);
        flags |= change;
    }

    // Left sides of several columns see each changed row (noteChanged), not
    // the column: nothing is looked at again here.
    void flushDirtyColumns() {
        for (const Index column : dirtyColumns_) flags_[static_cast<std::size_t>(column)] &= kHasClasses;
        dirtyColumns_.clear();
    }

    const RowSet& allRows() {
        if (allRows_.empty() && space_.rows > 0) allRows_.assignAll(space_);
        return allRows_;
    }

    const Problem& problem_;
    const Lists& byLeft_;
    const Lists& byRight_;
    StepLog* steps_;
    RowSpace space_;
    std::uint64_t bulkGainRows_;
    // A batch of rows of at least this many is split into its signatures
    // set-wise (signRows).
    std::uint64_t splitAbove_;
    // A look reads a column whole from this many unread entries of its log
    // and, by the engine's choice (wholeByCost_), only where they are at
    // least what taking the column costs.
    std::uint64_t wholeLogAbove_;
    const bool wholeByCost_;  // the engine's choice: the whole column only where it costs less
    // A signature whose smallest shared class has at most this many rows is
    // found through that class (signByClass), not kept in the table.
    std::uint64_t scanUpTo_;
    std::size_t columns_;

    std::vector<RowSet> distinguished_;       // per column, the rows holding "a"
    RowCounters distinguishedCount_;         // per row, its "a" cells
    // In chunks: groups point into it while it grows.
    StableArray<SharedClass> classes_;
    // Per column, its ColumnClasses where it has any: four bytes a column,
    // made when the first shared symbol is, since classOf asks for it at
    // every cell it reads.
    std::vector<Index> slotOf_;
    std::vector<ColumnClasses> columnClasses_;
    RowSet allRows_;

    std::vector<std::uint8_t> flags_;  // per column: changes not yet passed on, whether it has classes
    std::vector<Index> dirtyColumns_;
    // Per unit (a dependency's right column, as right.items), the row that
    // made it active, or -1.
    std::vector<Index> witness_;
    // Per column, the words of rows that gained "a" there and are not yet
    // passed on: a group given a column at once is one entry a word, not one
    // a row. Columns are passed on in the order of the dependencies between
    // them (rank_): a column's gains wait until every column before it has
    // passed on its own, so that a chain's rows reach each column together.
    std::vector<std::vector<PendingWord>> pending_;
    // Per column, whether its gains are passed on at all: it is on a left
    // side, or on the right of one that is not a single column.
    std::vector<std::uint8_t> passesOn_;
    // byLeft_ split by whether the left side is one column, and byRight_
    // without the one-column left sides.
    Lists oneLeft_;
    Lists manyLeft_;
    Lists waitingUnits_;
    std::vector<std::uint32_t> waitingCount_;
    std::vector<std::uint8_t> queuedColumn_;
    std::vector<Index> rank_;
    std::priority_queue<std::pair<Index, Index>, std::vector<std::pair<Index, Index>>,
                        std::greater<std::pair<Index, Index>>>
        pendingColumns_;
    std::uint64_t gainedRows_ = 0;  // by the giving under way
    DependencyQueue bulkQueue_;
    // Per column, the rows of its joins not yet passed on, two a join;
    // columns are taken in rank_ order, as gains are.
    std::vector<std::vector<Index>> joinRows_;
    std::vector<std::uint8_t> queuedJoin_;
    std::priority_queue<std::pair<Index, Index>, std::vector<std::pair<Index, Index>>,
                        std::greater<std::pair<Index, Index>>>
        joinColumns_;
    RowSet joined_;
    std::vector<Index> joinScratch_;
    // Per column, the row each row passed on with "a" there is equated with
    // for one-column left sides: a row the first look saw, or the first row
    // passed on. Not any row of the set: another row may not have been
    // passed on yet, and two such rows made one symbol would stay apart from
    // the rest.
    std::vector<Index> anchor_;
    std::vector<std::uint32_t> roundOf_;  // per column, the last round that equated in it
    std::uint32_t round_ = 0;

    // Per dependency of several left columns: a row of its group (the rows
    // holding "a" on all of its left side), or -1 while it has none.
    std::vector<Index> groupHolder_;
    // Per column on a left side of several columns, its log of changed
    // rows; per item of such a left side (as left.items), how far into its
    // column's log it has read.
    std::vector<ChangeLog> changeLogs_;
    std::vector<Index> logOf_;  // per column, its log, or -1; empty without such left sides
    // Per log, the rows that have held a shared symbol in its column (a
    // row never holds its own symbol again), as bits, made at the first;
    // and a look's pointers to them, null for a column without.
    std::vector<std::vector<std::uint64_t>> sharedBits_;
    std::vector<const std::uint64_t*> sharedOf_;
    std::vector<std::uint32_t> readFrom_;
    DependencyQueue deltaQueue_;
    std::vector<std::uint64_t> lookWords_;  // scratch of a look: all zero between looks
    std::vector<std::size_t> touched_;
    RowSet signedSet_;
    SignatureTable signatures_;
    std::vector<PendingWord> words_;
    std::vector<PendingWord> changedWords_;
    std::vector<PendingWord> joining_;
    std::vector<PendingWord> signed_;
    std::vector<Index> ids_;
    std::vector<Index> sameRows_;
    std::vector<Index> withHolder_;
    RowSet joiningSet_;
    RowSet groupShared_;

    RowSet pair_;
    RowSet delta_;
    DependencyQueue everythingQueue_;
    std::vector<std::uint8_t> repeats_;  // markRepeats
    // Per first dependency of a left side (firstOfLeftSides), the units of
    // every dependency with that left side; the dependency of each unit;
    // per dependency, 1 when it is not the first of its left side (empty
    // while none is).
    Lists sameLeft_;
    std::vector<Index> unitDependency_;
    std::vector<std::uint8_t> follower_;
    bool isFollower(std::size_t d) const { return !follower_.empty() && follower_[d]; }
    // The dependency of unit u, met through its left side's first.
    Index ownerOf(std::size_t u) {
        const Index d = unitDependency_[u];
        if (isFollower(static_cast<std::size_t>(d))) usage_.leftSidesShared = true;
        return d;
    }
    Index fullRow_ = -1;
    Usage usage_;

    // Scratch, kept between dependencies for its memory.
    RowSet intersection_[2];
    std::vector<const RowSet*> groups_;
    RowSet firstGroup_;
    std::vector<const RowSet*> signParts_[2];
    std::vector<std::vector<std::pair<Index, Index>>> partSteps_;  // per level: class, part it came from
    std::vector<Index> partIds_;
    std::vector<Index> partClasses_;  // the class of each part split appends
    std::deque<RowSet> signPools_[2];
    std::vector<std::pair<Index, Index>> keyed_;
    std::vector<std::pair<std::uint64_t, Index>> pairKeyed_;
    std::vector<Index> batchRows_;     // signPairs' batch as a list
    std::vector<Index> batchClasses_;  // and its classes, a column after the other
    std::vector<Index> pairRows_;
    std::vector<Index> pairSlots_;
    std::vector<Index> pairNext_;
    std::vector<std::pair<Index, Index>> pairHeads_;  // first and last of each part, in pairKeyed_
    RowSet pairPart_;
    std::vector<Index> rows_;
    std::vector<Index> privateRows_;
};

RowPartitions::RowPartitions(const Problem& problem, const Lists& byLeft, const Lists& byRight,
                             RowSetShape shape, StepLog* steps, std::uint64_t bulkGainRows,
                             std::uint64_t signatureSplitRows, std::uint64_t wholeLogAbove,
                             std::uint64_t signatureScanRows)
    : state_(std::make_unique<State>(problem, byLeft, byRight, shape, steps, bulkGainRows, signatureSplitRows,
                                     wholeLogAbove, signatureScanRows)) {}
RowPartitions::~RowPartitions() = default;
bool RowPartitions::findsFullRow() { return state_->findsFullRow(); }
Index RowPartitions::fullRow() const { return state_->fullRow(); }
Index RowPartitions::symbolOf(Index row, Index column) const { return state_->symbolOf(row, column); }

void RowPartitions::rowSymbols(Index first, Index count, Index* cells) const {
    state_->rowSymbols(first, count, cells);
}
const RowPartitions::Usage& RowPartitions::usage() const { return state_->usage(); }
