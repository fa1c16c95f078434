#include "analysis/preservation.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/bits.h"
#include "container/hash_table.h"
#include "problem/attribute_closure.h"
#include "problem/column_order.h"
#include "problem/same_sides.h"

namespace {

bool holds(const Index* begin, const Index* end, Index column) { return std::binary_search(begin, end, column); }

// list, the columns whose mark is mark, in increasing order: a list of a
// large part of the columns is read off the marks instead of sorted.
void sortMarked(std::vector<Index>& list, const std::vector<std::uint32_t>& marks, std::uint32_t mark) {
    if (16 * list.size() < marks.size()) {
        std::sort(list.begin(), list.end());
        return;
    }
    list.clear();
    for (std::size_t c = 0; c < marks.size(); ++c)
        if (marks[c] == mark) list.push_back(static_cast<Index>(c));
}

// Sets of columns met before, each under a tag, with what was found for
// them: a list of columns, or "all" of some set the caller knows. Within a
// budget of items, sets and lists in one pool, and an eighth of that in
// entries, whose slots (20 bytes each, at most half of them used) then take
// no more than 5 bytes an item: past either, all go, and the table starts
// afresh.
class SetTable {
public:
    explicit SetTable(std::uint64_t budget) : budget_(budget), slots_(16, Policy{&pool_}) {}
    SetTable(const SetTable&) = delete;
    SetTable& operator=(const SetTable&) = delete;

    struct Found {
        bool all;
        const Index* begin;
        const Index* end;
    };

    // What was kept for (tag, set), if anything.
    std::optional<Found> find(Index tag, const std::vector<Index>& set) const {
        const Slot* slot = slots_.find(hashOf(tag, set), Key{tag, &set});
        if (!slot) return std::nullopt;
        if (slot->size == kAll) return Found{true, nullptr, nullptr};
        const Index* begin = pool_.data() + slot->at + slot->setSize;
        return Found{false, begin, begin + slot->size};
    }

    // Keeps values (or all) for (tag, set), which is not kept yet, when it
    // fits the budget at all.
    void put(Index tag, const std::vector<Index>& set, bool all, const std::vector<Index>& values) {
        const std::uint64_t items = set.size() + (all ? 0 : values.size());
        if (items > budget_ / 16) return;
        if (pool_.size() + items > budget_ || 8 * (slots_.size() + 1) > budget_) {
            slots_.clear();
            pool_.clear();
        }
        // The pool grows by doubling up to the budget, not past it.
        if (pool_.size() + items > pool_.capacity())
            pool_.reserve(std::min<std::uint64_t>(budget_, std::max<std::uint64_t>(2 * pool_.capacity(), pool_.size() + items)));
        slots_.add(Slot{hashOf(tag, set), static_cast<std::uint32_t>(pool_.size()), tag,
                        static_cast<std::uint32_t>(set.size()), all ? kAll : static_cast<std::uint32_t>(values.size())});
        pool_.insert(pool_.end(), set.begin(), set.end());
        if (!all) pool_.insert(pool_.end(), values.begin(), values.end());
    }

private:
    static constexpr std::uint32_t kFree = ~std::uint32_t{0};
    static constexpr std::uint32_t kAll = kFree - 1;
    // At its place in pool_: the set's columns, then the values unless all.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t at = 0;  // the budget keeps the pool within 32 bits
        Index tag = 0;
        std::uint32_t setSize = 0;
        std::uint32_t size = kFree;
    };
    struct Key {
        Index tag;
        const std::vector<Index>* set;
    };
    struct Policy {
        using Slot = SetTable::Slot;
        using Key = SetTable::Key;
        static constexpr TableGrowth kGrowth{16, 1, 2};
        static bool isEmpty(const Slot& slot) { return slot.size == kFree; }
        static std::uint32_t hashOfSlot(const Slot& slot) { return slot.hash; }
        bool matches(const Slot& slot, std::uint32_t hash, const Key& key) const {
            return slot.hash == hash && slot.tag == key.tag && slot.setSize == key.set->size() &&
                   std::equal(key.set->begin(), key.set->end(), pool->begin() + static_cast<std::ptrdiff_t>(slot.at));
        }
        const std::vector<Index>* pool;
    };

    static std::uint32_t hashOf(Index tag, const std::vector<Index>& set) {
        return SequenceHash(set.size()).add(static_cast<std::uint32_t>(tag)).addAll(set.begin(), set.end()).value();
    }

    const std::uint64_t budget_;
    std::vector<Index> pool_;
    HashTable<Policy> slots_;
};

// Each column's level: that of its strongly connected part of the graph
// from left columns to right columns, 0 for a part no other part leads
// into, else one more than the highest level among the parts leading into
// it. A column helps give another only through a path of that graph, so it
// has a lower level or shares the other's part: a closure asked only about
// columns of level at most L need not spread from any column above L. Each
// dependency is taken once, at the part of its highest left column, when
// the levels of every part leading into it are known. Linear in the
// dependencies' sizes.
std::vector<Index> columnLevels(const Problem& problem, const Lists& byLeft) {
    const std::vector<Index> rank = columnRanks(problem, byLeft);
    const auto columns = static_cast<std::size_t>(problem.columns);
    Index highest = -1;
    for (const Index r : rank) highest = std::max(highest, r);
    const auto parts = static_cast<std::size_t>(highest + 1);
    const std::size_t dependencies = problem.dependencies();
    // The dependencies by the rank of their highest left column.
    std::vector<Index> top(dependencies, -1);
    for (std::size_t d = 0; d < dependencies; ++d)
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            top[d] = std::max(top[d], rank[static_cast<std::size_t>(*x)]);
    const Lists byTop = groupInto(parts, [&](auto&& put) {
        for (std::size_t d = 0; d < dependencies; ++d)
            if (top[d] >= 0) put(static_cast<std::size_t>(top[d]), static_cast<Index>(d));
    });
    std::vector<Index> partLevel(parts, 0);
    auto levelOf = [&](Index column) { return partLevel[static_cast<std::size_t>(rank[static_cast<std::size_t>(column)])]; };
    auto raise = [&](Index column, Index level) {
        Index& at = partLevel[static_cast<std::size_t>(rank[static_cast<std::size_t>(column)])];
        at = std::max(at, level);
    };
    for (std::size_t p = 0; p < parts; ++p) {
        // Into part p itself, from the left columns of earlier parts: its
        // level is then known.
        for (const Index* d = byTop.begin(p); d != byTop.end(p); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            Index below = -1;
            for (const Index* x = problem.left.begin(dependency); x != problem.left.end(dependency); ++x)
                if (rank[static_cast<std::size_t>(*x)] < static_cast<Index>(p)) below = std::max(below, levelOf(*x));
            if (below < 0) continue;
            for (const Index* y = problem.right.begin(dependency); y != problem.right.end(dependency); ++y)
                if (rank[static_cast<std::size_t>(*y)] == static_cast<Index>(p)) raise(*y, below + 1);
        }
        // Into the later parts, from all of them.
        for (const Index* d = byTop.begin(p); d != byTop.end(p); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            Index from = 0;
            for (const Index* x = problem.left.begin(dependency); x != problem.left.end(dependency); ++x)
                from = std::max(from, levelOf(*x));
            for (const Index* y = problem.right.begin(dependency); y != problem.right.end(dependency); ++y)
                if (rank[static_cast<std::size_t>(*y)] > static_cast<Index>(p)) raise(*y, from + 1);
        }
    }
    std::vector<Index> level(columns);
    for (std::size_t c = 0; c < columns; ++c) level[c] = levelOf(static_cast<Index>(c));
    return level;
}

// Closures of column sets under all the dependencies, taken by the one
// counting closure (problem/attribute_closure.h): a closure costs the
// dependencies its columns reach, not all of them. Ullman's test meets the
// same Z ∩ R again and again (one key attribute's closure for every
// component that holds it), so closures are kept by their set while they
// fit in a budget of a few times the input, and the table starts afresh
// when they would not.
class ClosureCache {
public:
    ClosureCache(const Problem& problem, const PreservationLimits& limits)
        : problem_(problem),
          slack_(limits.closureSlack),
          wide_(limits.wide),
          budget_(limits.tableItems > 0 ? limits.tableItems
                                         : std::min<std::uint64_t>(std::uint64_t{1} << 31,
                                                                   std::max<std::uint64_t>(std::uint64_t{1} << 19,
                                                                                           problem.size() / 4))),
          shortLeftSides_(AttributeClosure::shortLeftSidesOf(problem)),
          level_(columnLevels(problem, dependenciesByLeftColumn(problem))),
          closure_(problem, shortLeftSides_, AttributeClosure::Layout::kShortLeftSides),
          closures_(budget_),
          within_(budget_) {
        for (const Index l : level_) highestLevel_ = std::max(highestLevel_, l);
    }

    // Before the first closure of a run: what only runs need, which a
    // design whose dependencies each lie in a component never pays for.
    void prepareRuns(const PreservationLimits& limits) {
        if (limits.base) takeBase();
    }

    // The closure of a set: every column, or the columns in [begin, end),
    // increasing; valid until the next call.
    struct ClosureColumns {
        bool all;
        const Index* begin;
        const Index* end;
        bool holds(Index column) const { return all || std::binary_search(begin, end, column); }
    };

    // The closure of set (increasing columns).
    ClosureColumns of(const std::vector<Index>& set) {
        if (const auto kept = closures_.find(0, set)) return ClosureColumns{kept->all, kept->begin, kept->end};
        const bool all = holdsKey(set) || compute(set) == Reach::kEveryColumn;
        sorted_.clear();
        if (!all) sortColumns();
        closures_.put(0, set, all, sorted_);
        return ClosureColumns{all, sorted_.data(), sorted_.data() + sorted_.size()};
    }

    // What the closure of set, a set of columns of component's, gives the
    // component: its columns [begin, end) that the closure holds. all then
    // means every column of the component. Kept for the component and set
    // unless the caller keeps it (keep false), so a closure too large to
    // keep whole is not taken again for it.
    ClosureColumns within(const std::vector<Index>& set, Index component, const Index* begin, const Index* end,
                          bool keep = true) {
        keep_ = keep;
        if (keep)
            if (const auto kept = within_.find(component, set))
                return ClosureColumns{kept->all, kept->begin, kept->end};
        ClosureColumns closure{true, nullptr, nullptr};
        if (const auto whole = closures_.find(0, set)) {
            closure = ClosureColumns{whole->all, whole->begin, whole->end};
        } else if (!holdsKey(set)) {
            Index top = 0;
            for (const Index* c = begin; c != end; ++c) top = std::max(top, level_[static_cast<std::size_t>(*c)]);
            if (top < highestLevel_) {
                // Only what can lead to the component is taken: a chain's
                // closure that misses the next column over is not followed
                // to the chain's end to show it.
                if (computeBelow(set, begin, end, top) == Reach::kPart) return givesMarked(set, component, begin, end);
                remember(component, set, true);
                return ClosureColumns{true, nullptr, nullptr};
            }
            // Taken only as far as the component needs: once it has every
            // column of the component, the rest is not asked for.
            const Reach reach = compute(set, begin, end);
            if (reach == Reach::kWhole && (lifted_ || static_cast<std::size_t>(end - begin) > wide_)) {
                // Not kept whole: it holds the base's columns, most of them
                // of no use to any one component; or the component is wide,
                // its sets grown by the run rarely come again, and sorting
                // and keeping the closure would cost more than reading the
                // component's columns off the marks.
                return givesMarked(set, component, begin, end);
            } else if (reach == Reach::kWhole) {
                sortColumns();
                closures_.put(0, set, false, sorted_);
                closure = ClosureColumns{false, sorted_.data(), sorted_.data() + sorted_.size()};
            } else if (reach == Reach::kEveryColumn) {
                closures_.put(0, set, true, sorted_);
            }
        }
        gives_.clear();
        bool all = closure.all;
        if (!all) {
            if (closure.end - closure.begin < end - begin) {
                for (const Index* c = closure.begin; c != closure.end; ++c)
                    if (std::binary_search(begin, end, *c)) gives_.push_back(*c);
            } else {
                for (const Index* c = begin; c != end; ++c)
                    if (closure.holds(*c)) gives_.push_back(*c);
            }
            all = gives_.size() == static_cast<std::size_t>(end - begin);
        }
        remember(component, set, all);
        return ClosureColumns{all, gives_.data(), gives_.data() + gives_.size()};
    }

    // What the closure just taken gives component, read off its marks.
    ClosureColumns givesMarked(const std::vector<Index>& set, Index component, const Index* begin, const Index* end) {
        gives_.clear();
        for (const Index* c = begin; c != end; ++c)
            if (closure_.holds(*c)) gives_.push_back(*c);
        const bool every = gives_.size() == static_cast<std::size_t>(end - begin);
        remember(component, set, every);
        return ClosureColumns{every, gives_.data(), gives_.data() + gives_.size()};
    }

    void remember(Index component, const std::vector<Index>& set, bool all) {
        if (keep_) within_.put(component, set, all, gives_);
    }

    // The closure of the empty set: what the dependencies whose left side
    // names no column give every set.
    std::vector<Index> ofNothing() {
        const ClosureColumns closure = of({});
        if (!closure.all) return std::vector<Index>(closure.begin, closure.end);
        std::vector<Index> all(static_cast<std::size_t>(problem_.columns));
        for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<Index>(c);
        return all;
    }

private:
    // The columns of the closure just taken, the base's too, in increasing
    // order into sorted_: a list of a large part of the columns is read off
    // the closure rather than sorted.
    void sortColumns() {
        closure_.absorbBase();
        const IndexSpan columns = closure_.columns();
        sorted_.clear();
        if (16 * columns.size() < static_cast<std::size_t>(problem_.columns)) {
            sorted_.assign(columns.begin(), columns.end());
            std::sort(sorted_.begin(), sorted_.end());
            return;
        }
        for (Index c = 0; c < problem_.columns; ++c)
            if (closure_.holds(c)) sorted_.push_back(c);
    }

    // How far a closure was taken: kEveryColumn (then the shortest
    // beginning of the set that gives every column is kept as a key),
    // kTarget, every column of the target, or kWhole, the whole closure.
    // kPart: of a closure taken only below a level (computeBelow), holding
    // what it gives the target. Begun from the base (lifted_), the
    // closure's columns leave out the base's, which it holds all the same.
    enum class Reach { kEveryColumn, kTarget, kWhole, kPart };

    // A closure begun afresh, or from the base once lifted, wanting the
    // target [targetBegin, targetEnd).
    void start(const Index* targetBegin, const Index* targetEnd) {
        if (lifted_) {
            closure_.beginFromBase(targetBegin, targetEnd);
            return;
        }
        closure_.begin(targetBegin, targetEnd);
        closure_.giveEmptyLeftSides();
    }

    // The closure of set, spread only from columns of level at most top, as
    // far as it gives the target [targetBegin, targetEnd), whose columns are
    // all of level at most top: kTarget once it holds all of them, else
    // kPart. A column above top leads only to columns above it, which give
    // the target nothing.
    Reach computeBelow(const std::vector<Index>& set, const Index* targetBegin, const Index* targetEnd, Index top) {
        lifted_ = false;
        for (;;) {
            start(targetBegin, targetEnd);
            const auto target = static_cast<std::size_t>(targetEnd - targetBegin);
            for (const Index c : set) closure_.reach(c);
            for (std::size_t taken = 0;
                 taken < closure_.columnCount() && closure_.wanted() < target && !closure_.metBase(); ++taken) {
                const Index c = closure_.column(taken);
                if (level_[static_cast<std::size_t>(c)] > top) continue;
                closure_.take(c);
            }
            if (closure_.wanted() == target) return Reach::kTarget;
            if (!closure_.metBase()) return Reach::kPart;
            lifted_ = true;
        }
    }

    // A closure that reaches every column stops there; a set that holds a
    // key needs none: on a dense design, most closures are of sets that
    // determine everything. One that holds every column a right side names
    // and its set's is whole and stops too: a design whose key columns no
    // dependency gives would otherwise take each of them through every
    // dependency its columns reach. One that reaches every column of the target
    // [targetBegin, targetEnd) (increasing) goes on only for as much work
    // again as that took, to find a key if there is one close by. One that
    // meets the base's part begins again from the base (lifted_).
    Reach compute(const std::vector<Index>& set, const Index* targetBegin = nullptr, const Index* targetEnd = nullptr) {
        const auto all = static_cast<std::size_t>(problem_.columns);
        const auto target = static_cast<std::size_t>(targetEnd - targetBegin);
        const std::size_t most = closure_.rightColumns().closureBound(set.data(), set.data() + set.size());
        const Lists& byLeft = closure_.byLeft();
        lifted_ = false;
        // A key found once lifted is no shorter than the beginning of the
        // set whose closure met the base's part.
        std::size_t liftedAt = 0;
        for (;;) {
            start(targetBegin, targetEnd);
            std::size_t taken = 0;
            std::uint64_t work = 0;
            std::uint64_t limit = ~std::uint64_t{0};
            auto spread = [&]() {
                for (; taken < closure_.columnCount() && closure_.size() < most && work <= limit && !closure_.metBase();
                     ++taken) {
                    if (target > 0 && closure_.wanted() == target && limit == ~std::uint64_t{0})
                        limit = 2 * work + slack_;
                    const Index c = closure_.column(taken);
                    work += byLeft.length(static_cast<std::size_t>(c));
                    closure_.take(c);
                }
                return closure_.size() == all;
            };
            auto key = [&](std::size_t reached) {
                addKey(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(std::max(reached, liftedAt)));
            };
            if (spread()) {
                key(0);
                return Reach::kEveryColumn;
            }
            std::size_t reached = 0;
            while (!closure_.metBase() && reached < set.size()) {
                closure_.reach(set[reached++]);
                if (spread()) {
                    key(reached);
                    return Reach::kEveryColumn;
                }
            }
            if (!closure_.metBase())
                return taken < closure_.columnCount() && closure_.size() < most ? Reach::kTarget : Reach::kWhole;
            liftedAt = reached;
            lifted_ = true;
        }
    }

    // The base: the closure of the largest strongly connected part of the
    // graph of one-column left sides, each of whose columns gives all of
    // it (of parts as large, the one whose columns name the most such left
    // sides, then the first in the graph's order). Random dependencies join most columns
    // in one such part, and most closures then meet it: each of them would
    // take its closure again. A closure that meets the part starts afresh
    // from the base instead (lifted): with the counts as the base left
    // them and its columns held, so it pays only for what lies beyond, and
    // at most twice for what it took before it met the part.
    void takeBase() {
        const std::vector<Index> part = basePart();
        if (part.empty()) return;
        lifted_ = false;
        start(nullptr, nullptr);
        for (const Index c : part) closure_.reach(c);
        for (std::size_t taken = 0; taken < closure_.columnCount(); ++taken) closure_.take(closure_.column(taken));
        closure_.keepAsBase(part);
    }

    // The base's part (takeBase), or nothing when no one-column left side
    // leads anywhere. Found in a graph of the one-column left sides alone,
    // over the columns they name, numbered afresh: besides a number per
    // column, it costs their size, not the design's, and is gone before the
    // base takes its own memory.
    std::vector<Index> basePart() const {
        Problem graph;
        std::vector<Index> local(static_cast<std::size_t>(problem_.columns), -1), global;
        auto number = [&](Index column) {
            Index& at = local[static_cast<std::size_t>(column)];
            if (at < 0) {
                at = static_cast<Index>(global.size());
                global.push_back(column);
            }
            return at;
        };
        for (std::size_t d = 0; d < problem_.dependencies(); ++d) {
            if (problem_.left.length(d) != 1) continue;
            graph.left.items.push_back(number(problem_.left.begin(d)[0]));
            graph.left.close();
            for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y)
                graph.right.items.push_back(number(*y));
            graph.right.close();
        }
        if (graph.dependencies() == 0) return {};
        graph.columns = static_cast<Index>(global.size());
        const Lists oneLeft = dependenciesByLeftColumn(graph);
        const ColumnParts parts = columnParts(columnRanks(graph, oneLeft));
        auto named = [&](std::size_t p) {
            std::size_t sides = 0;
            for (const Index* c = parts.columns.begin(p); c != parts.columns.end(p); ++c)
                sides += oneLeft.length(static_cast<std::size_t>(*c));
            return sides;
        };
        std::size_t best = 0, bestNamed = named(0);
        for (std::size_t p = 1; p < parts.columns.size(); ++p) {
            const std::size_t length = parts.columns.length(p), bestLength = parts.columns.length(best);
            if (length < bestLength) continue;
            const std::size_t n = named(p);
            if (length > bestLength || n > bestNamed) {
                best = p;
                bestNamed = n;
            }
        }
        std::vector<Index> part;
        if (bestNamed == 0) return part;
        for (const Index* c = parts.columns.begin(best); c != parts.columns.end(best); ++c)
            part.push_back(global[static_cast<std::size_t>(*c)]);
        return part;
    }

    template <class It>
    void addKey(It begin, It end) {
        if (begin == end) {
            nothingIsKey_ = true;
            return;
        }
        // Keys take no more than a table does.
        if (keyItems_.size() + static_cast<std::size_t>(end - begin) > budget_) {
            keyItems_.clear();
            keysByLast_.clear();
        }
        const auto at = static_cast<std::uint32_t>(keyItems_.size());
        keyItems_.insert(keyItems_.end(), begin, end);
        keysByLast_[*(end - 1)].push_back({at, static_cast<std::uint32_t>(end - begin)});
    }

    // Whether set holds a key found before: each key is filed under its
    // last column, so only the keys filed under a column of set are read.
    bool holdsKey(const std::vector<Index>& set) {
        if (nothingIsKey_) return true;
        if (keysByLast_.empty()) return false;
        if (keyMarks_.empty()) keyMarks_.assign(static_cast<std::size_t>(problem_.columns), 0);
        if (++keyMark_ == 0) {  // the marks wrapped: start them afresh
            std::fill(keyMarks_.begin(), keyMarks_.end(), 0);
            keyMark_ = 1;
        }
        for (const Index c : set) keyMarks_[static_cast<std::size_t>(c)] = keyMark_;
        for (const Index c : set) {
            const auto filed = keysByLast_.find(c);
            if (filed == keysByLast_.end()) continue;
            for (const KeyAt& key : filed->second)
                if (std::all_of(keyItems_.begin() + key.at, keyItems_.begin() + key.at + key.size,
                                [&](Index k) { return keyMarks_[static_cast<std::size_t>(k)] == keyMark_; }))
                    return true;
        }
        return false;
    }

    const Problem& problem_;
    const std::uint64_t slack_;
    const std::size_t wide_;
    const std::uint64_t budget_;
    const Lists shortLeftSides_;
    const std::vector<Index> level_;
    Index highestLevel_ = 0;
    AttributeClosure closure_;
    // Whether the closure being taken began from the base.
    bool lifted_ = false;
    std::vector<Index> sorted_;  // the last closure's columns, in order

    // Keys found: sets whose closure is every column, filed by their last
    // column; a set is looked up through marks of its own.
    struct KeyAt {
        std::uint32_t at, size;
    };
    bool nothingIsKey_ = false;
    std::vector<Index> keyItems_;
    std::unordered_map<Index, std::vector<KeyAt>> keysByLast_;
    std::vector<std::uint16_t> keyMarks_;  // made at the first key looked for
    std::uint16_t keyMark_ = 0;

    // Whole closures by their set (under tag 0, for of() and within()), and
    // what a closure gives a component by the component and the set (for
    // within(), unless keep_ is false).
    SetTable closures_, within_;
    bool keep_ = true;
    std::vector<Index> gives_;  // what within() found the closure gives
};

// Components waiting to be looked at again, taken in the order of a pass
// over all of them that goes round and round: the next one at or after the
// cursor, else the first. A column held by many components wakes them all
// at once, as their bits, but lazily: each word of components takes the
// columns woken since it was last read when it is next read. A run that
// ends after a few looks then reads a few words, not every word for every
// column it joined (a 3NF design of 100,000 components joins about 70
// columns held by thousands of components in each of 190,000 runs, and
// looks at about 40 components in each); one that reads every word costs
// what waking them all at once would.
class ComponentQueue {
public:
    explicit ComponentQueue(std::size_t components)
        : words_((components + 63) / 64, 0), synced_(words_.size(), 0), epochOf_(words_.size(), 0) {}

    std::size_t words() const { return words_.size(); }

    void add(Index component) {
        const auto c = static_cast<std::size_t>(component);
        word(c / 64) |= std::uint64_t{1} << (c % 64);
    }
    // Every component whose bit is set in bits (words() words), which must
    // stay as they are until clear().
    void addAll(const std::uint64_t* bits) { woken_.push_back(bits); }
    bool has(Index component) {
        const auto c = static_cast<std::size_t>(component);
        return (word(c / 64) >> (c % 64)) & 1;
    }
    void remove(Index component) {
        const auto c = static_cast<std::size_t>(component);
        word(c / 64) &= ~(std::uint64_t{1} << (c % 64));
    }

    // The next one waiting, or -1 when none is.
    Index next(std::size_t cursor) {
        if (Index found = from(cursor); found >= 0) return found;
        return from(0);
    }

    void clear() {
        woken_.clear();
        if (++epoch_ != 0) return;
        std::fill(epochOf_.begin(), epochOf_.end(), 0);
        epoch_ = 1;
    }

private:
    // Word w as it stands: empty if not read since the last clear, and with
    // every column woken since it was last read.
    std::uint64_t& word(std::size_t w) {
        std::uint64_t& bits = words_[w];
        if (epochOf_[w] != epoch_) {
            epochOf_[w] = epoch_;
            bits = 0;
            synced_[w] = 0;
        }
        for (std::uint32_t& i = synced_[w]; i < woken_.size(); ++i) bits |= woken_[i][w];
        return bits;
    }

    Index from(std::size_t cursor) {
        std::size_t w = cursor / 64;
        if (w >= words_.size()) return -1;
        std::uint64_t waiting = word(w) & (~std::uint64_t{0} << (cursor % 64));
        for (;;) {
            if (waiting != 0) return static_cast<Index>(w * 64 + static_cast<std::size_t>(bits::lowestBit(waiting)));
            if (++w == words_.size()) return -1;
            waiting = word(w);
        }
    }

    std::vector<std::uint64_t> words_;
    std::vector<std::uint32_t> synced_;   // per word, how many of woken_ it has taken
    std::vector<std::uint32_t> epochOf_;  // per word, the run it was last read in
    std::uint32_t epoch_ = 1;
    std::vector<const std::uint64_t*> woken_;  // the bits of the columns woken this run
};

// Ullman's test over the problem: first, for every dependency, the
// component that holds it whole (holders()); then, for each group of the
// other dependencies that share a left side, one run of the test
// (runGroup()), its closures taken by closures_.
class UllmanTest {
public:
    UllmanTest(const Problem& problem, const PreservationLimits& limits)
        : problem_(problem),
          components_(problem.rowOfComponent.size()),
          closures_(problem, limits),
          limits_(limits),
          holderSearch_(limits.holders),
          wakes_(limits.wakes),
          inZ_(static_cast<std::size_t>(problem.columns), 0),
          stepOf_(static_cast<std::size_t>(problem.columns), 0),
          waiting_(problem.rowOfComponent.size()) {
        // For each column, the components that hold it, in input order.
        byColumn_ = groupInto(static_cast<std::size_t>(problem.columns), [&](auto&& put) {
            for (std::size_t i = 0; i < components_; ++i)
                for (const Index* c = columnsBegin(i); c != columnsEnd(i); ++c)
                    put(static_cast<std::size_t>(*c), static_cast<Index>(i));
        });
        fileDenseColumns();
        nothing_ = closures_.ofNothing();
    }

    // For each dependency of the problem, the component that holds it
    // whole, or -1: the first in input order, as each column's components
    // are. The components of a dependency's rarest column are the only
    // candidates. The dependencies of one rarest column are taken together
    // where that is cheaper than a search of every candidate for each: the
    // candidates, numbered in their list, are filed as bits under each of
    // their columns, and a dependency's holders are the bits its columns
    // have in common. A 3NF design of 25,000 components has hundreds of
    // candidates for each of its 250,000 dependencies, most of them holding
    // its rarest column and no more.
    std::vector<Index> holders() {
        const std::size_t dependencies = problem_.dependencies();
        std::vector<Index> result(dependencies, -1);
        const Lists byRarest = dependenciesByRarestColumn();
        HolderBits scratch(static_cast<std::size_t>(problem_.columns));
        for (std::size_t c = 0; c < static_cast<std::size_t>(problem_.columns); ++c) {
            if (byRarest.length(c) == 0) continue;
            if (searchEachCandidate(byRarest, c)) {
                for (const Index* d = byRarest.begin(c); d != byRarest.end(c); ++d)
                    result[static_cast<std::size_t>(*d)] = searchHolder(static_cast<std::size_t>(*d), static_cast<Index>(c));
            } else {
                holdersByBits(byRarest, c, scratch, result);
            }
        }
        return result;
    }

    // Ullman's test for the dependencies of the problem in group, which
    // share their left side X and lie in no one component: the result of
    // each goes to out, at its record.
    //
    // The test as written passes over every component until a pass adds
    // nothing. A component adds something only when Z ∩ R has grown since
    // it was last looked at by what other components added (what it adds
    // itself is its own closure's, which adds nothing more), or, the first
    // time, when Z ∩ R or the closure of nothing meets it; and never when Z
    // holds all of it. So only those components wait, and they
    // are taken in the order of the passes, which gives the components the
    // passes would have used, in their order. The run does not depend on
    // the right side, only where it stops does: one run serves every
    // dependency of the group, each taking of the components used those
    // its right side needs.
    // recordOf: the record of each dependency of the problem.
    void runGroup(const std::vector<Index>& group, const std::vector<Index>& recordOf, Preservation& out) {
        if (!prepared_) {
            prepared_ = true;
            closures_.prepareRuns(limits_);
            if (limits_.small) fileSmallComponents();
        }
        nextRun();
        z_.clear();
        used_.clear();
        const auto first = static_cast<std::size_t>(group.front());
        x_.assign(problem_.left.begin(first), problem_.left.end(first));
        wanted_.clear();
        for (const Index d : group)
            wanted_.insert(wanted_.end(), problem_.right.begin(static_cast<std::size_t>(d)),
                           problem_.right.end(static_cast<std::size_t>(d)));
        std::sort(wanted_.begin(), wanted_.end());
        wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
        missing_ = wanted_.size();
        for (const Index c : x_) join(c, -1);
        for (const Index c : nothing_) wakeHolders(c);
        std::size_t cursor = 0;
        while (missing_ > 0) {
            const Index component = waiting_.next(cursor);
            if (component < 0) break;
            waiting_.remove(component);
            cursor = static_cast<std::size_t>(component) + 1;
            if (look(static_cast<std::size_t>(component))) used_.push_back(component);
        }
        waiting_.clear();
        std::uint64_t zAt = 0;
        bool zKept = false;
        for (const Index d : group) {
            const auto record = static_cast<std::size_t>(recordOf[static_cast<std::size_t>(d)]);
            const auto dependency = static_cast<std::size_t>(d);
            if (std::all_of(problem_.right.begin(dependency), problem_.right.end(dependency),
                            [&](Index y) { return inZ(y); })) {
                out.kinds[record] = Preservation::Kind::kVia;
                out.at[record] = out.items.size();
                slice(dependency, out.items);
                out.size[record] = static_cast<std::uint32_t>(out.items.size() - out.at[record]);
                continue;
            }
            if (!zKept) {
                sortMarked(z_, inZ_, run_);
                zAt = out.items.size();
                out.items.insert(out.items.end(), z_.begin(), z_.end());
                zKept = true;
            }
            out.kinds[record] = Preservation::Kind::kLost;
            out.at[record] = zAt;
            out.size[record] = static_cast<std::uint32_t>(z_.size());
            out.everyKept = false;
        }
    }

private:
    // The columns whose components wake as bits (ComponentQueue::addAll): every
    // column held by two components a word of them, whose bits take no
    // more than its list (half a word per item at most); then, the most
    // held first, those held by one for every eight words, while all of
    // them take at most two bytes per item of the input, or 4 MB where
    // that is more: woken lazily, a column of bits costs a push where its
    // list would cost an add per component.
    void fileDenseColumns() {
        const std::size_t words = waiting_.words();
        const auto columns = static_cast<std::size_t>(problem_.columns);
        if (words == 0 || wakes_ == PreservationLimits::Wakes::kEachComponent) return;
        std::vector<Index> dense, more;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t holders = byColumn_.length(c);
            if (wakes_ == PreservationLimits::Wakes::kAlternate) {
                if (c % 2 == 1) dense.push_back(static_cast<Index>(c));
            } else if (holders >= 2 * words) {
                dense.push_back(static_cast<Index>(c));
            } else if (8 * holders >= words) {
                more.push_back(static_cast<Index>(c));
            }
        }
        std::sort(more.begin(), more.end(), [&](Index a, Index b) {
            const std::size_t ha = byColumn_.length(static_cast<std::size_t>(a));
            const std::size_t hb = byColumn_.length(static_cast<std::size_t>(b));
            return ha != hb ? ha > hb : a < b;
        });
        const std::uint64_t budget = std::max<std::uint64_t>(std::uint64_t{1} << 19, problem_.size() / 4);
        for (const Index c : more) {
            if (static_cast<std::uint64_t>(dense.size() + 1) * words > budget) break;
            dense.push_back(c);
        }
        if (dense.empty()) return;
        if (static_cast<std::uint64_t>(dense.size()) * words >= kSparse) throw std::bad_alloc();
        denseAt_.assign(columns, kSparse);
        dense_.assign(dense.size() * words, 0);
        for (std::size_t j = 0; j < dense.size(); ++j) {
            const auto c = static_cast<std::size_t>(dense[j]);
            denseAt_[c] = static_cast<std::uint32_t>(j * words);
            for (const Index* i = byColumn_.begin(c); i != byColumn_.end(c); ++i)
                dense_[denseAt_[c] + static_cast<std::size_t>(*i) / 64] |= std::uint64_t{1} << (*i % 64);
        }
    }

    // A component of at most kSmall columns keeps what each subset of them
    // gives it, as bits of its columns' places, in a byte indexed by the
    // subset's bits: found with no search, and never forgotten, at 2^r
    // bytes for r columns, at most four bytes per column it holds. Most
    // designs have only such components, and a run looks at each of them
    // again and again with the few subsets it has.
    void fileSmallComponents() {
        smallAt_.assign(components_, kNotSmall);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < components_; ++i) {
            const auto r = static_cast<std::size_t>(columnsEnd(i) - columnsBegin(i));
            if (r == 0 || r > kSmall) continue;
            smallAt_[i] = static_cast<std::uint32_t>(bytes);
            bytes += std::size_t{1} << r;
        }
        if (bytes >= kNotSmall) throw std::bad_alloc();
        smallGives_.assign(bytes, kUnknown);
    }

    // Each dependency under the column of its sides that the fewest
    // components hold (the first such in its left side, then its right
    // one: every holder holds them all, so which one is taken changes only
    // the cost).
    Lists dependenciesByRarestColumn() const {
        const std::size_t dependencies = problem_.dependencies();
        return groupInto(static_cast<std::size_t>(problem_.columns), [&](auto&& put) {
            for (std::size_t d = 0; d < dependencies; ++d) {
                Index column = problem_.left.length(d) > 0 ? problem_.left.begin(d)[0] : problem_.right.begin(d)[0];
                auto rarer = [&](const Index* begin, const Index* end) {
                    for (const Index* c = begin; c != end; ++c)
                        if (byColumn_.length(static_cast<std::size_t>(*c)) < byColumn_.length(static_cast<std::size_t>(column)))
                            column = *c;
                };
                rarer(problem_.left.begin(d), problem_.left.end(d));
                rarer(problem_.right.begin(d), problem_.right.end(d));
                put(static_cast<std::size_t>(column), static_cast<Index>(d));
            }
        });
    }

    // Whether the dependencies of rarest column c cost less searched
    // candidate by candidate than by bits. A search costs up to a binary
    // search per candidate and column of each dependency; the bits cost a
    // word per candidate's column and list word, and a list word per
    // dependency's column.
    bool searchEachCandidate(const Lists& byRarest, std::size_t c) const {
        if (holderSearch_ != PreservationLimits::Holders::kCheaper)
            return holderSearch_ == PreservationLimits::Holders::kEachCandidate;
        const std::size_t candidates = byColumn_.length(c);
        const std::size_t words = (candidates + 63) / 64;
        std::uint64_t filed = 0, sideColumns = 0;
        for (const Index* d = byRarest.begin(c); d != byRarest.end(c); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            sideColumns += problem_.left.length(dependency) + problem_.right.length(dependency);
        }
        for (const Index* i = byColumn_.begin(c); i != byColumn_.end(c); ++i)
            filed += static_cast<std::uint64_t>(columnsEnd(static_cast<std::size_t>(*i)) - columnsBegin(static_cast<std::size_t>(*i)));
        return (filed + sideColumns) * words >= sideColumns * candidates;
    }

    // The candidates of rarest column c, numbered in their list, as bits
    // under each column they hold: slotOf a column filed in this epoch.
    struct HolderBits {
        explicit HolderBits(std::size_t columns) : epochOf(columns, 0), slotOf(columns, 0) {}
        std::vector<std::uint32_t> epochOf;
        std::vector<std::uint32_t> slotOf;
        std::vector<std::uint64_t> bits;
        std::vector<const std::uint64_t*> rows;  // of one dependency's columns
        std::uint32_t epoch = 0;
    };

    // The holders of the dependencies of rarest column c, into result: for
    // each, the lowest bit its columns' bits have in common.
    void holdersByBits(const Lists& byRarest, std::size_t c, HolderBits& filed, std::vector<Index>& result) {
        const std::size_t words = (byColumn_.length(c) + 63) / 64;
        if (++filed.epoch == 0) {
            std::fill(filed.epochOf.begin(), filed.epochOf.end(), 0);
            filed.epoch = 1;
        }
        std::size_t slots = 0;
        filed.bits.clear();
        std::size_t j = 0;
        for (const Index* i = byColumn_.begin(c); i != byColumn_.end(c); ++i, ++j) {
            const auto component = static_cast<std::size_t>(*i);
            for (const Index* x = columnsBegin(component); x != columnsEnd(component); ++x) {
                const auto column = static_cast<std::size_t>(*x);
                if (filed.epochOf[column] != filed.epoch) {
                    filed.epochOf[column] = filed.epoch;
                    filed.slotOf[column] = static_cast<std::uint32_t>(slots++);
                    filed.bits.resize(slots * words, 0);
                }
                filed.bits[filed.slotOf[column] * words + j / 64] |= std::uint64_t{1} << (j % 64);
            }
        }
        // Word by word, all of a dependency's columns at once: the first
        // word they have a candidate in gives its holder, and the words
        // after it are not read.
        std::vector<const std::uint64_t*>& rows = filed.rows;
        for (const Index* d = byRarest.begin(c); d != byRarest.end(c); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            // The sides' columns in any order: the bits they have in common
            // are the same.
            rows.clear();
            auto file = [&](const Index* begin, const Index* end) {
                for (const Index* x = begin; x != end; ++x) {
                    const auto column = static_cast<std::size_t>(*x);
                    if (filed.epochOf[column] != filed.epoch) return false;
                    rows.push_back(filed.bits.data() + filed.slotOf[column] * words);
                }
                return true;
            };
            if (!file(problem_.left.begin(dependency), problem_.left.end(dependency)) ||
                !file(problem_.right.begin(dependency), problem_.right.end(dependency)))
                continue;  // a column no candidate holds
            for (std::size_t w = 0; w < words; ++w) {
                std::uint64_t common = ~std::uint64_t{0};
                for (const std::uint64_t* bits : rows)
                    if ((common &= bits[w]) == 0) break;
                if (common) {
                    result[dependency] = byColumn_.begin(c)[w * 64 + static_cast<std::size_t>(bits::lowestBit(common))];
                    break;
                }
            }
        }
    }

    // both_: dependency d's left and right columns, increasing.
    void sides(std::size_t d) {
        both_.clear();
        std::merge(problem_.left.begin(d), problem_.left.end(d), problem_.right.begin(d), problem_.right.end(d),
                   std::back_inserter(both_));
    }

    // The first of the components of column rarest, one of dependency d's,
    // that holds all of d, or -1: each looked at in turn.
    Index searchHolder(std::size_t d, Index rarest) {
        sides(d);
        const auto r = static_cast<std::size_t>(rarest);
        for (const Index* i = byColumn_.begin(r); i != byColumn_.end(r); ++i) {
            const auto component = static_cast<std::size_t>(*i);
            const Index* begin = columnsBegin(component);
            const Index* end = columnsEnd(component);
            if (std::all_of(both_.begin(), both_.end(), [&](Index c) { return holds(begin, end, c); })) return *i;
        }
        return -1;
    }

    // Of the looks the run used, those the right side of dependency d needs,
    // in order, appended to out: the look that gave Z each of its columns,
    // and, for each look needed, those that gave what it found of Z in its
    // component. Taken alone, from X, each of them still finds the same
    // Z ∩ R, so adds what it did, and the right side ends in Z.
    void slice(std::size_t d, std::vector<Index>& out) {
        if (needed_.size() < used_.size() + 1) needed_.resize(used_.size() + 1, 0);
        if (++sliceMark_ == 0) {
            std::fill(needed_.begin(), needed_.end(), 0);
            sliceMark_ = 1;
        }
        pending_.clear();
        auto need = [&](Index column) {
            const Index step = stepOf_[static_cast<std::size_t>(column)];
            if (step == 0 || needed_[static_cast<std::size_t>(step)] == sliceMark_) return;
            needed_[static_cast<std::size_t>(step)] = sliceMark_;
            pending_.push_back(step);
        };
        for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) need(*y);
        taken_.clear();
        while (!pending_.empty()) {
            const Index step = pending_.back();
            pending_.pop_back();
            taken_.push_back(step);
            const auto component = static_cast<std::size_t>(used_[static_cast<std::size_t>(step) - 1]);
            for (const Index* c = columnsBegin(component); c != columnsEnd(component); ++c)
                if (inZ(*c) && stepOf_[static_cast<std::size_t>(*c)] < step) need(*c);
        }
        std::sort(taken_.begin(), taken_.end());
        for (const Index step : taken_) out.push_back(used_[static_cast<std::size_t>(step) - 1]);
    }

    const Index* columnsBegin(std::size_t component) const {
        return problem_.rows.begin(static_cast<std::size_t>(problem_.rowOfComponent[component]));
    }
    const Index* columnsEnd(std::size_t component) const {
        return problem_.rows.end(static_cast<std::size_t>(problem_.rowOfComponent[component]));
    }

    bool inZ(Index column) const { return inZ_[static_cast<std::size_t>(column)] == run_; }


    void nextRun() {
        if (++run_ != 0) return;
        std::fill(inZ_.begin(), inZ_.end(), 0);
        run_ = 1;
    }

    // Z gains column, by the look used_.size() + 1 (0: X itself, from -1);
    // every component that holds it, but from, the one that gave it, waits
    // to be looked at again if it can still add something.
    void join(Index column, Index from) {
        const auto c = static_cast<std::size_t>(column);
        if (inZ_[c] == run_) return;
        inZ_[c] = run_;
        stepOf_[c] = from < 0 ? 0 : static_cast<Index>(used_.size() + 1);
        z_.push_back(column);
        if (std::binary_search(wanted_.begin(), wanted_.end(), column)) --missing_;
        const bool wasWaiting = from >= 0 && waiting_.has(from);
        wakeHolders(column);
        if (from >= 0 && !wasWaiting) waiting_.remove(from);
    }
    void wakeHolders(Index column) {
        const auto c = static_cast<std::size_t>(column);
        if (!denseAt_.empty() && denseAt_[c] != kSparse) {
            waiting_.addAll(dense_.data() + denseAt_[c]);
            return;
        }
        for (const Index* i = byColumn_.begin(c); i != byColumn_.end(c); ++i) waiting_.add(*i);
    }

    // Z := Z ∪ ((Z ∩ R)+ ∩ R) for the component; true when Z grew.
    bool look(std::size_t component) {
        if (!smallAt_.empty() && smallAt_[component] != kNotSmall) return lookSmall(component);
        const Index* begin = columnsBegin(component);
        const Index* end = columnsEnd(component);
        w_.clear();
        if (z_.size() < static_cast<std::size_t>(end - begin)) {
            for (const Index c : z_)
                if (holds(begin, end, c)) w_.push_back(c);
            std::sort(w_.begin(), w_.end());
        } else {
            for (const Index* c = begin; c != end; ++c)
                if (inZ(*c)) w_.push_back(*c);
        }
        if (w_.size() == static_cast<std::size_t>(end - begin)) return false;  // inside Z: nothing to add
        const ClosureCache::ClosureColumns gives = closures_.within(w_, static_cast<Index>(component), begin, end);
        const std::size_t before = z_.size();
        const auto componentIndex = static_cast<Index>(component);
        if (gives.all) {
            for (const Index* c = begin; c != end; ++c) join(*c, componentIndex);
        } else {
            for (const Index* c = gives.begin; c != gives.end; ++c) join(*c, componentIndex);
        }
        return z_.size() > before;
    }

    // The same for a component of at most kSmall columns, by its byte for
    // the subset Z ∩ R.
    bool lookSmall(std::size_t component) {
        const Index* begin = columnsBegin(component);
        const auto r = static_cast<unsigned>(columnsEnd(component) - begin);
        const unsigned every = (1u << r) - 1;
        unsigned w = 0;
        for (unsigned i = 0; i < r; ++i)
            if (inZ(begin[i])) w |= 1u << i;
        if (w == every) return false;  // inside Z: nothing to add
        std::uint8_t& gives = smallGives_[smallAt_[component] + w];
        if (gives == kUnknown) {
            w_.clear();
            for (unsigned i = 0; i < r; ++i)
                if (w >> i & 1) w_.push_back(begin[i]);
            const ClosureCache::ClosureColumns view =
                closures_.within(w_, static_cast<Index>(component), begin, begin + r, false);
            unsigned found = every;
            if (!view.all) {
                found = w;
                for (const Index* c = view.begin; c != view.end; ++c)
                    found |= 1u << (std::lower_bound(begin, begin + r, *c) - begin);
            }
            gives = static_cast<std::uint8_t>(found);
            // A closure's columns give no more than themselves.
            smallGives_[smallAt_[component] + found] = static_cast<std::uint8_t>(found);
        }
        const std::size_t before = z_.size();
        for (unsigned i = 0; i < r; ++i)
            if ((gives >> i & 1) != 0) join(begin[i], static_cast<Index>(component));
        return z_.size() > before;
    }

    const Problem& problem_;
    const std::size_t components_;
    ClosureCache closures_;
    const PreservationLimits limits_;
    bool prepared_ = false;
    const PreservationLimits::Holders holderSearch_;
    const PreservationLimits::Wakes wakes_;
    Lists byColumn_;
    std::vector<Index> nothing_;
    std::vector<std::uint32_t> inZ_;  // holds run_ for the columns in Z
    std::vector<Index> wanted_;  // the right sides of the group, each column once
    std::uint32_t run_ = 0;  // the run under way, numbered by nextRun()
    std::vector<Index> stepOf_;  // for the columns in Z, the look that gave it
    // Where in dense_ the bits of a column's components are, for the
    // columns fileDenseColumns chose, else kSparse.
    static constexpr std::uint32_t kSparse = ~std::uint32_t{0};
    std::vector<std::uint32_t> denseAt_;
    std::vector<std::uint64_t> dense_;
    // Where in smallGives_ each component's bytes begin, for those of at
    // most kSmall columns, else kNotSmall; a byte not found yet is kUnknown.
    static constexpr std::size_t kSmall = 4;
    static constexpr std::uint32_t kNotSmall = ~std::uint32_t{0};
    static constexpr std::uint8_t kUnknown = 0xFF;
    std::vector<std::uint32_t> smallAt_;
    std::vector<std::uint8_t> smallGives_;
    // X, Z and a component's Z ∩ R of the run under way (w_), sides()' both
    // sides of a dependency, and the components the run used, in order.
    std::vector<Index> x_, z_, w_, both_, used_;
    std::vector<std::uint32_t> needed_;  // looks the slice needs, marked sliceMark_
    std::uint32_t sliceMark_ = 0;
    std::vector<Index> pending_, taken_;
    std::size_t missing_ = 0;  // the columns of wanted_ not yet in Z
    ComponentQueue waiting_;
};

// The dependencies of list grouped by their left sides, each group in list
// order: the groups of one first left column together, in the order of the
// columns (an empty left side first), so that runs one after another start
// from the same column's components, and within them in the order of their
// first dependencies. One pass in the order the dependencies are kept,
// hashing each left side once, so that their sides are read where they lie
// (a sort by left side reads them at random, a cache miss for each of a
// million dependencies).
Lists groupsOfOneLeftSide(const Problem& problem, const std::vector<Index>& list) {
    std::vector<Index> firstOf;  // each group's first dependency
    std::vector<Index> groupOf(list.size());
    {
        SameSides groups(problem, list.size(), Sides::kLeft);
        for (std::size_t i = 0; i < list.size(); ++i) groupOf[i] = groups.groupOf(static_cast<std::size_t>(list[i]));
        firstOf = groups.takeFirsts();
    }
    // The groups renumbered in the order of their first columns.
    std::vector<Index>& placeOf = firstOf;
    {
        const Lists byColumn = groupInto(static_cast<std::size_t>(problem.columns) + 1, [&](auto&& put) {
            for (std::size_t g = 0; g < firstOf.size(); ++g) {
                const auto first = static_cast<std::size_t>(firstOf[g]);
                put(problem.left.length(first) == 0 ? 0 : 1 + static_cast<std::size_t>(*problem.left.begin(first)),
                    static_cast<Index>(g));
            }
        });
        for (std::size_t p = 0; p < byColumn.items.size(); ++p)
            placeOf[static_cast<std::size_t>(byColumn.items[p])] = static_cast<Index>(p);
    }
    return groupInto(placeOf.size(), [&](auto&& put) {
        for (std::size_t i = 0; i < list.size(); ++i)
            put(static_cast<std::size_t>(placeOf[static_cast<std::size_t>(groupOf[i])]), list[i]);
    });
}

}  // namespace

Preservation testPreservation(const Problem& problem, const PreservationLimits& limits) {
    const std::size_t records = problem.listedDependencies;
    Preservation result;
    result.kinds.assign(records, Preservation::Kind::kTrivial);
    result.at.assign(records, 0);
    result.size.assign(records, 0);
    UllmanTest ullman(problem, limits);
    // The component that holds each dependency, else the dependencies that
    // need the test, by their left sides: one run for each left side. The
    // lists are let go as soon as they are read, before the runs' tables
    // fill.
    Lists groups;
    {
        std::vector<Index> tested;
        {
            const std::vector<Index> holders = ullman.holders();
            for (std::size_t d = 0; d < problem.dependencies(); ++d) {
                const Index holder = holders[d];
                if (holder < 0) {
                    tested.push_back(static_cast<Index>(d));
                    continue;
                }
                const auto record = static_cast<std::size_t>(problem.record[d]);
                result.kinds[record] = Preservation::Kind::kInComponent;
                result.at[record] = result.items.size();
                result.size[record] = 1;
                result.items.push_back(holder);
            }
        }
        groups = groupsOfOneLeftSide(problem, tested);
    }
    std::vector<Index> group;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        group.assign(groups.begin(g), groups.end(g));
        ullman.runGroup(group, problem.record, result);
    }
    return result;
}
