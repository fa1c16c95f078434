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
using Columns = std::vector<Index>;

// The chase's input in numbers: each component as its distinct columns, each
// dependency as the columns its two sides name. Names that name no column are
// left out: on the left they leave a cell that is empty in every row, on the
// right they change nothing.
struct Problem {
    Index columns = 0;
    std::vector<Columns> rows;
    struct Dependency {
        Columns left;
        Columns right;  // without the left columns, which would change nothing
    };
    std::vector<Dependency> dependencies;
};

Columns columnsOf(const NameArray& names,
                  const std::unordered_map<std::string_view, Index>& columnOf) {
    Columns columns;
    columns.reserve(names.size());
    for (const std::string_view name : names) {
        const auto found = columnOf.find(name);
        if (found != columnOf.end()) columns.push_back(found->second);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

struct ColumnsHash {
    std::size_t operator()(const Columns& columns) const {
        std::uint64_t h = 1469598103934665603ULL;
        for (Index c : columns) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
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
    std::unordered_set<Columns, ColumnsHash> seen;
    const std::size_t components = static_cast<std::size_t>(dekNum > 0 ? dekNum : 0);
    for (std::size_t i = 0; i < components && i < dekk.size(); ++i) {
        Columns row = columnsOf(dekk[i].columns, columnOf);
        if (seen.insert(row).second) problem.rows.push_back(std::move(row));
    }

    const std::size_t dependencies = static_cast<std::size_t>(ffNum > 0 ? ffNum : 0);
    for (std::size_t d = 0; d < dependencies && d < ff.size(); ++d) {
        Problem::Dependency dependency;
        dependency.left = columnsOf(ff[d].left, columnOf);
        const Columns right = columnsOf(ff[d].right, columnOf);
        std::set_difference(right.begin(), right.end(), dependency.left.begin(),
                            dependency.left.end(), std::back_inserter(dependency.right));
        if (!dependency.right.empty()) problem.dependencies.push_back(std::move(dependency));
    }
    return problem;
}

// For each column, the dependencies whose left side names it.
std::vector<std::vector<Index>> dependenciesByLeftColumn(const Problem& problem) {
    std::vector<std::vector<Index>> byColumn(static_cast<std::size_t>(problem.columns));
    for (std::size_t d = 0; d < problem.dependencies.size(); ++d)
        for (Index c : problem.dependencies[d].left)
            byColumn[static_cast<std::size_t>(c)].push_back(static_cast<Index>(d));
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

Outcome closeOverDistinguishedCells(const Problem& problem,
                                    const std::vector<std::vector<Index>>& byLeft,
                                    std::uint64_t budget) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const auto& dependencies = problem.dependencies;
    std::vector<std::size_t> unitStart(dependencies.size() + 1, 0);
    for (std::size_t d = 0; d < dependencies.size(); ++d)
        unitStart[d + 1] = unitStart[d] + dependencies[d].right.size();
    std::vector<std::uint8_t> active(unitStart.back(), 0);
    std::vector<Index> emptyLeft;
    for (std::size_t d = 0; d < dependencies.size(); ++d)
        if (dependencies[d].left.empty()) emptyLeft.push_back(static_cast<Index>(d));

    std::vector<std::uint8_t> inRow(columns, 0);
    std::vector<Index> touchedColumns;
    std::vector<Index> counter(dependencies.size(), 0);
    std::vector<Index> touchedDependencies;
    std::vector<std::vector<std::size_t>> waiting(columns);  // inactive units waiting for y
    std::vector<Index> waitingColumns;
    std::vector<Index> queue;
    std::uint64_t work = 0;

    bool activated = true;
    while (activated) {
        activated = false;
        for (const Columns& start : problem.rows) {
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
            auto leftComplete = [&](Index d) {
                const auto& right = dependencies[static_cast<std::size_t>(d)].right;
                for (std::size_t t = 0; t < right.size(); ++t) {
                    const std::size_t unit = unitStart[static_cast<std::size_t>(d)] + t;
                    const Index y = right[t];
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
                work += right.size();
            };

            for (Index c : start) add(c);
            for (Index d : emptyLeft) leftComplete(d);
            while (!queue.empty() && size < columns) {
                const Index c = queue.back();
                queue.pop_back();
                for (Index d : byLeft[static_cast<std::size_t>(c)]) {
                    auto& count = counter[static_cast<std::size_t>(d)];
                    if (count == 0) touchedDependencies.push_back(d);
                    if (++count == static_cast<Index>(dependencies[static_cast<std::size_t>(d)].left.size()))
                        leftComplete(d);
                }
                work += byLeft[static_cast<std::size_t>(c)].size() + 1;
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

// ---------------------------------------------------------------------------
// The full fixpoint: congruence closure. Every cell that is not a row's own
// unused symbol is an entry; the entries of one column that hold the same
// symbol form a class (union-find), and the column's "a" cells are one class.
// A row's signature for a dependency is the classes of its left-side cells;
// rows with equal signatures agree, and their right-side cells are joined.
// When a class is joined into a bigger one, only the rows of the smaller
// class change signature, so each cell is revisited O(log rows) times.

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

class CongruenceClosure {
public:
    explicit CongruenceClosure(const Problem& problem)
        : problem_(problem), byLeft_(dependenciesByLeftColumn(problem)),
          distinguishedRoot_(static_cast<std::size_t>(problem.columns), -1),
          distinguishedCount_(problem.rows.size(), 0) {}

    bool findsFullRow() {
        const auto rows = static_cast<Index>(problem_.rows.size());
        for (Index r = 0; r < rows; ++r) {
            for (Index c : problem_.rows[static_cast<std::size_t>(r)]) {
                const Index e = entryOf(r, c);
                Index& root = distinguishedRoot_[static_cast<std::size_t>(c)];
                if (root < 0) {
                    root = e;
                    isDistinguished_[static_cast<std::size_t>(e)] = 1;
                    countDistinguished(r);
                } else {
                    join(root, e);
                }
                if (full_) return true;
            }
        }
        // A left side that names no column: every pair of rows agrees, once
        // and for all.
        for (const auto& dependency : problem_.dependencies) {
            if (!dependency.left.empty()) continue;
            for (Index y : dependency.right) {
                const Index first = entryOf(0, y);
                for (Index r = 1; r < rows && !full_; ++r) join(first, entryOf(r, y));
            }
            if (full_) return true;
        }
        // Creating the cells above has queued every row for every dependency
        // whose left side names one of its "a" columns.
        while (!pending_.empty() && !full_) {
            const auto [d, r] = pending_.back();
            pending_.pop_back();
            visit(d, r);
        }
        return full_;
    }

private:
    // -- cells ---------------------------------------------------------------
    std::uint64_t cellKey(Index row, Index column) const {
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(problem_.columns) +
               static_cast<std::uint64_t>(column);
    }

    // The entry of a cell, or -1 for a row's own unused symbol.
    Index lookup(Index row, Index column) const {
        if (cellSlots_.empty()) return -1;
        const std::uint64_t key = cellKey(row, column);
        const std::size_t mask = cellSlots_.size() - 1;
        for (std::size_t s = static_cast<std::size_t>(mix(key)) & mask;; s = (s + 1) & mask) {
            if (cellSlots_[s].entry < 0) return -1;
            if (cellSlots_[s].key == key) return cellSlots_[s].entry;
        }
    }

    Index entryOf(Index row, Index column) {
        const Index existing = lookup(row, column);
        if (existing >= 0) return existing;
        if ((row_.size() + 1) * 2 > cellSlots_.size()) growCells();
        const auto e = static_cast<Index>(row_.size());
        row_.push_back(row);
        column_.push_back(column);
        parent_.push_back(e);
        size_.push_back(1);
        head_.push_back(e);
        tail_.push_back(e);
        next_.push_back(-1);
        isDistinguished_.push_back(0);
        insertCell(cellKey(row, column), e);
        // The row's cell was its own symbol and now can agree with others.
        for (Index d : byLeft_[static_cast<std::size_t>(column)]) pending_.emplace_back(d, row);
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
        const Index column = column_[usmall];
        for (Index e = head_[usmall]; e >= 0; e = next_[static_cast<std::size_t>(e)])
            for (Index d : byLeft_[static_cast<std::size_t>(column)])
                pending_.emplace_back(d, row_[static_cast<std::size_t>(e)]);
        parent_[usmall] = big;
        size_[ubig] += size_[usmall];
        next_[static_cast<std::size_t>(tail_[ubig])] = head_[usmall];
        tail_[ubig] = tail_[usmall];
        isDistinguished_[ubig] = static_cast<std::uint8_t>(isDistinguished_[ubig] | isDistinguished_[usmall]);
    }

    // -- signatures ----------------------------------------------------------
    // The classes of the row's left-side cells, or false when one of them is
    // the row's own symbol, so that the row agrees with no other row.
    bool signature(Index d, Index row, std::vector<Index>& out) {
        out.clear();
        for (Index c : problem_.dependencies[static_cast<std::size_t>(d)].left) {
            const Index e = lookup(row, c);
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
        for (Index y : problem_.dependencies[static_cast<std::size_t>(d)].right) {
            join(entryOf(earlier, y), entryOf(later, y));
            if (full_) return;
        }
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
    std::vector<std::vector<Index>> byLeft_;
    std::vector<Index> distinguishedRoot_;  // per column, an entry of its "a" class
    std::vector<Index> distinguishedCount_;  // per row, its "a" cells
    bool full_ = false;

    std::vector<CellSlot> cellSlots_;
    std::vector<Index> row_, column_, parent_, size_, head_, tail_, next_;
    std::vector<std::uint8_t> isDistinguished_;

    std::vector<GroupSlot> groupSlots_;
    std::size_t groupCount_ = 0;
    std::vector<std::pair<Index, Index>> pending_;  // (dependency, row) to visit
    std::vector<Index> query_, candidate_;
};

}  // namespace

bool fastChaseIsLossless(bool closureFirst) {
    const Problem problem = buildProblem();
    if (problem.columns == 0) return true;  // the header row has no cells
    for (const Columns& row : problem.rows)
        if (static_cast<Index>(row.size()) == problem.columns) return true;
    if (problem.rows.size() < 2 || problem.dependencies.empty()) return false;

    std::uint64_t size = problem.rows.size() + static_cast<std::uint64_t>(problem.columns);
    for (const Columns& row : problem.rows) size += row.size();
    for (const auto& dependency : problem.dependencies)
        size += dependency.left.size() + dependency.right.size();
    const auto byLeft = dependenciesByLeftColumn(problem);
    if (closureFirst && closeOverDistinguishedCells(problem, byLeft, 16 * size + (1u << 20)) ==
                            Outcome::kFullRowFound)
        return true;
    return CongruenceClosure(problem).findsFullRow();
}
