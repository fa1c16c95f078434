#include "chase/fast_chase.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "main/globals.h"

namespace {

using Index = std::int32_t;

// A list of column lists in two flat arrays: list i is
// items[start[i] .. start[i + 1]).
struct Lists {
    std::vector<Index> items;
    std::vector<std::size_t> start{0};

    std::size_t size() const { return start.size() - 1; }
    const Index* begin(std::size_t i) const { return items.data() + start[i]; }
    const Index* end(std::size_t i) const { return items.data() + start[i + 1]; }
    std::size_t length(std::size_t i) const { return start[i + 1] - start[i]; }
    void close() { start.push_back(items.size()); }
};

// The chase's input in numbers: each distinct component as its distinct
// columns, each dependency as the columns its two sides name. Names that name
// no column are left out: on the left they leave a cell that is empty in
// every row, on the right they change nothing.
struct Problem {
    Index columns = 0;
    Lists rows;
    Lists left;
    Lists right;  // without the left columns, which would change nothing
    std::size_t dependencies() const { return left.size(); }
};

// Appends the distinct columns that names name, in increasing order.
void appendColumns(const NameArray& names,
                   const std::unordered_map<std::string_view, Index>& columnOf,
                   std::vector<Index>& out) {
    const std::size_t from = out.size();
    for (const std::string_view name : names) {
        const auto found = columnOf.find(name);
        if (found != columnOf.end()) out.push_back(found->second);
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

struct RowKey {
    const Lists* rows;
    std::size_t row;
};
struct RowKeyHash {
    std::size_t operator()(const RowKey& key) const {
        std::uint64_t h = 1469598103934665603ULL;
        for (const Index* c = key.rows->begin(key.row); c != key.rows->end(key.row); ++c)
            h = (h ^ static_cast<std::uint64_t>(*c)) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    }
};
struct RowKeyEqual {
    bool operator()(const RowKey& a, const RowKey& b) const {
        return std::equal(a.rows->begin(a.row), a.rows->end(a.row), b.rows->begin(b.row),
                          b.rows->end(b.row));
    }
};

Problem buildProblem() {
    Problem problem;
    problem.columns = static_cast<Index>(columnNames.size());
    std::unordered_map<std::string_view, Index> columnOf;
    columnOf.reserve(columnNames.size());
    for (std::size_t c = 0; c < columnNames.size(); ++c)
        columnOf.emplace(columnNames[c], static_cast<Index>(c));

    // Two components with the same attributes give two rows that map onto each
    // other, and a tableau with one of them removed is an equivalent query; the
    // verdict does not change, and many repeated components cost nothing.
    std::unordered_set<RowKey, RowKeyHash, RowKeyEqual> seen;
    const std::size_t components = static_cast<std::size_t>(dekNum > 0 ? dekNum : 0);
    for (std::size_t i = 0; i < components && i < dekk.size(); ++i) {
        appendColumns(dekk[i].columns, columnOf, problem.rows.items);
        problem.rows.close();
        if (!seen.insert(RowKey{&problem.rows, problem.rows.size() - 1}).second) {
            problem.rows.start.pop_back();
            problem.rows.items.resize(problem.rows.start.back());
        }
    }

    std::vector<Index> right;
    const std::size_t dependencies = static_cast<std::size_t>(ffNum > 0 ? ffNum : 0);
    for (std::size_t d = 0; d < dependencies && d < ff.size(); ++d) {
        const std::size_t leftFrom = problem.left.items.size();
        appendColumns(ff[d].left, columnOf, problem.left.items);
        right.clear();
        appendColumns(ff[d].right, columnOf, right);
        const std::size_t rightFrom = problem.right.items.size();
        std::set_difference(right.begin(), right.end(),
                            problem.left.items.begin() + static_cast<std::ptrdiff_t>(leftFrom),
                            problem.left.items.end(), std::back_inserter(problem.right.items));
        if (problem.right.items.size() == rightFrom) {
            problem.left.items.resize(leftFrom);  // changes nothing
            continue;
        }
        problem.left.close();
        problem.right.close();
    }
    return problem;
}

// For each column, the dependencies whose left side names it.
Lists dependenciesByLeftColumn(const Problem& problem) {
    std::vector<std::size_t> counts(static_cast<std::size_t>(problem.columns) + 1, 0);
    for (Index c : problem.left.items) ++counts[static_cast<std::size_t>(c) + 1];
    Lists byColumn;
    byColumn.start.assign(counts.size(), 0);
    for (std::size_t c = 1; c < counts.size(); ++c) byColumn.start[c] = byColumn.start[c - 1] + counts[c];
    byColumn.items.resize(problem.left.items.size());
    std::vector<std::size_t> next(byColumn.start.begin(), byColumn.start.end() - 1);
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        for (const Index* c = problem.left.begin(d); c != problem.left.end(d); ++c)
            byColumn.items[next[static_cast<std::size_t>(*c)]++] = static_cast<Index>(d);
    return byColumn;
}

// ---------------------------------------------------------------------------
// First try: only "a" cells. Two rows that both hold "a" on a dependency's
// left side agree, so when one of them holds "a" in a right-side column the
// other gets it too. Once some row holds "a" on X and on y, the dependency
// X -> y is "active": every row holding "a" on X gets "a" in y, which is an
// ordinary attribute closure per row. These are chase steps, so a row that
// this finds full of "a" is there in the chased tableau too. It misses what
// shared row symbols can do, so when it finds no such row the full fixpoint
// below decides. Its work is capped, so that it never costs more than a small
// multiple of reading the input.
enum class Outcome { kFullRowFound, kUndecided };

Outcome closeOverDistinguishedCells(const Problem& problem, const Lists& byLeft,
                                    std::uint64_t budget) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t dependencies = problem.dependencies();
    // Unit u of dependency d is its t-th right column: u = right.start[d] + t.
    std::vector<std::uint8_t> active(problem.right.items.size(), 0);
    std::vector<Index> emptyLeft;
    for (std::size_t d = 0; d < dependencies; ++d)
        if (problem.left.length(d) == 0) emptyLeft.push_back(static_cast<Index>(d));

    std::vector<std::uint8_t> inRow(columns, 0);
    std::vector<Index> touchedColumns;
    std::vector<Index> counter(dependencies, 0);
    std::vector<Index> touchedDependencies;
    std::vector<std::vector<std::size_t>> waiting(columns);  // inactive units waiting for y
    std::vector<Index> waitingColumns;
    std::vector<Index> queue;
    std::uint64_t work = 0;

    bool activated = true;
    while (activated) {
        activated = false;
        for (std::size_t row = 0; row < problem.rows.size(); ++row) {
            std::size_t size = 0;
            auto add = [&](Index c) {
                auto& slot = inRow[static_cast<std::size_t>(c)];
                if (slot) return;
                slot = 1;
                touchedColumns.push_back(c);
                queue.push_back(c);
                ++size;
                auto& waiters = waiting[static_cast<std::size_t>(c)];
                for (std::size_t unit : waiters) {
                    if (!active[unit]) activated = true;
                    active[unit] = 1;
                }
                waiters.clear();
            };
            auto leftComplete = [&](std::size_t d) {
                for (std::size_t unit = problem.right.start[d]; unit < problem.right.start[d + 1]; ++unit) {
                    const Index y = problem.right.items[unit];
                    if (active[unit]) {
                        add(y);
                    } else if (inRow[static_cast<std::size_t>(y)]) {
                        active[unit] = 1;
                        activated = true;
                    } else {
                        auto& waiters = waiting[static_cast<std::size_t>(y)];
                        if (waiters.empty()) waitingColumns.push_back(y);
                        waiters.push_back(unit);
                    }
                }
                work += problem.right.length(d);
            };

            for (const Index* c = problem.rows.begin(row); c != problem.rows.end(row); ++c) add(*c);
            for (Index d : emptyLeft) leftComplete(static_cast<std::size_t>(d));
            while (!queue.empty() && size < columns) {
                const auto c = static_cast<std::size_t>(queue.back());
                queue.pop_back();
                for (const Index* d = byLeft.begin(c); d != byLeft.end(c); ++d) {
                    const auto dependency = static_cast<std::size_t>(*d);
                    Index& count = counter[dependency];
                    if (count == 0) touchedDependencies.push_back(*d);
                    if (static_cast<std::size_t>(++count) == problem.left.length(dependency))
                        leftComplete(dependency);
                }
                work += byLeft.length(c) + 1;
            }
            if (size == columns) return Outcome::kFullRowFound;

            for (Index c : touchedColumns) inRow[static_cast<std::size_t>(c)] = 0;
            touchedColumns.clear();
            for (Index d : touchedDependencies) counter[static_cast<std::size_t>(d)] = 0;
            touchedDependencies.clear();
            for (Index c : waitingColumns) waiting[static_cast<std::size_t>(c)].clear();
            waitingColumns.clear();
            queue.clear();
            if (work > budget) return Outcome::kUndecided;
        }
    }
    return Outcome::kUndecided;
}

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
    static constexpr std::size_t kMaxRows = 64;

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

// ---------------------------------------------------------------------------
// The full fixpoint for any number of rows: congruence closure. Every cell
// that is not a row's own unused symbol is an entry; the entries of one
// column that hold the same symbol form a class (union-find), and the
// column's "a" cells are one class. A row's signature for a dependency is the
// classes of its left-side cells; rows with equal signatures agree, and their
// right-side cells are joined. When a class is joined into a bigger one, only
// the rows of the smaller class change signature, so each cell is revisited
// O(log rows) times.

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
            const auto [row, column] = changed_.back();
            changed_.pop_back();
            const auto c = static_cast<std::size_t>(column);
            for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c) && !full_; ++d) visit(*d, row);
        }
        return full_;
    }

private:
    static constexpr std::uint64_t kDenseCells = 1u << 20;

    // -- cells ---------------------------------------------------------------
    std::uint64_t cellKey(Index row, Index column) const {
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(problem_.columns) +
               static_cast<std::uint64_t>(column);
    }

    // The entry of a cell, or -1 for a row's own unused symbol.
    Index lookup(Index row, Index column) const {
        const std::uint64_t key = cellKey(row, column);
        if (!denseCells_.empty()) return denseCells_[static_cast<std::size_t>(key)];
        if (cellSlots_.empty()) return -1;
        const std::size_t mask = cellSlots_.size() - 1;
        for (std::size_t s = static_cast<std::size_t>(mix(key)) & mask;; s = (s + 1) & mask) {
            if (cellSlots_[s].entry < 0) return -1;
            if (cellSlots_[s].key == key) return cellSlots_[s].entry;
        }
    }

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
            if (row_.size() * 2 > cellSlots_.size()) growCells();
            insertCell(key, e);
        }
        // The row's cell was its own symbol and now can agree with others.
        changed_.emplace_back(row, column);
        return e;
    }

    void insertCell(std::uint64_t key, Index e) {
        const std::size_t mask = cellSlots_.size() - 1;
        std::size_t s = static_cast<std::size_t>(mix(key)) & mask;
        while (cellSlots_[s].entry >= 0) s = (s + 1) & mask;
        cellSlots_[s] = {key, e};
    }

    void growCells() {
        std::vector<CellSlot> old = std::move(cellSlots_);
        cellSlots_.assign(std::max<std::size_t>(64, old.size() * 2), CellSlot{});
        for (const CellSlot& slot : old)
            if (slot.entry >= 0) insertCell(slot.key, slot.entry);
    }

    Index find(Index e) {
        auto at = [this](Index i) -> Index& { return parent_[static_cast<std::size_t>(i)]; };
        while (at(e) != e) {
            at(e) = at(at(e));
            e = at(e);
        }
        return e;
    }

    void countDistinguished(Index row) {
        if (++distinguishedCount_[static_cast<std::size_t>(row)] == problem_.columns) full_ = true;
    }

    void join(Index a, Index b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        const auto ua = static_cast<std::size_t>(a);
        const auto ub = static_cast<std::size_t>(b);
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
            const Index e = lookup(row, *c);
            if (e < 0) return false;
            out.push_back(find(e));
        }
        return true;
    }

    static std::uint64_t hashOf(Index d, const std::vector<Index>& sig) {
        std::uint64_t h = mix(static_cast<std::uint64_t>(d));
        for (Index root : sig) h = mix(h ^ static_cast<std::uint64_t>(root));
        return h;
    }

    void visit(Index d, Index row) {
        if (!signature(d, row, query_)) return;
        const std::uint64_t h = hashOf(d, query_);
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

    std::vector<Index> denseCells_;
    std::vector<CellSlot> cellSlots_;
    std::vector<Index> row_, column_, parent_, size_, head_, tail_, next_;
    std::vector<std::uint8_t> isDistinguished_;

    std::vector<GroupSlot> groupSlots_;
    std::size_t groupCount_ = 0;
    std::vector<std::pair<Index, Index>> changed_;  // (row, column) of cells that changed class
    std::vector<Index> query_, candidate_;
};

}  // namespace

bool fastChaseIsLossless(FastChaseOptions options) {
    const Problem problem = buildProblem();
    if (problem.columns == 0) return true;  // the header row has no cells
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        if (problem.rows.length(r) == static_cast<std::size_t>(problem.columns)) return true;
    if (problem.rows.size() < 2 || problem.dependencies() == 0) return false;

    const Lists byLeft = dependenciesByLeftColumn(problem);
    using Fixpoint = FastChaseOptions::Fixpoint;
    const bool fitsAWord = problem.rows.size() <= SmallTableau::kMaxRows;
    // With few rows the full fixpoint is cheap; the quick closure pays off
    // where rows are many and a long chain of steps leads to a full row.
    const bool smallTableau =
        fitsAWord && (options.fixpoint == Fixpoint::kChosen || options.fixpoint == Fixpoint::kWordSets);
    if (options.closureFirst && !smallTableau) {
        const std::uint64_t size = problem.rows.size() + static_cast<std::uint64_t>(problem.columns) +
                                   problem.rows.items.size() + problem.left.items.size() +
                                   problem.right.items.size();
        if (closeOverDistinguishedCells(problem, byLeft, 16 * size + (1u << 20)) ==
            Outcome::kFullRowFound)
            return true;
    }
    switch (options.fixpoint) {
        case Fixpoint::kChosen:
        case Fixpoint::kWordSets:
            if (smallTableau) return SmallTableau(problem, byLeft).findsFullRow();
            return CongruenceClosure(problem, byLeft, false).findsFullRow();
        case Fixpoint::kCongruence:
            return CongruenceClosure(problem, byLeft, false).findsFullRow();
        case Fixpoint::kCongruenceHashed:
            return CongruenceClosure(problem, byLeft, true).findsFullRow();
    }
    return false;
}
