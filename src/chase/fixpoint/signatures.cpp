#include "chase/fixpoint/signatures.h"

#include <algorithm>

Signatures::Signatures(const Problem& problem, const RowSpace& space, DependencyIndex& index,
                       const DistinguishedSets& sets, SharedClasses& classes, Equating& equating,
                       std::uint64_t signatureSplitRows, std::uint64_t scanUpTo, Probes* probes)
    : problem_(problem), space_(space), index_(index), sets_(sets), classes_(classes), equating_(equating),
      probes_(probes), splitAbove_(signatureSplitRows ? signatureSplitRows : 8), scanUpTo_(scanUpTo),
      table_(ClassGone{&classes}), pairTable_(0, PairPolicy{&pairHeads_}) {}

// A batch of many rows is first split into its parts of one signature: on a
// left side of two columns by both classes at once (signPairs), on a longer
// one by the classes of each left column in turn, a word of rows at a time
// where that is cheaper than a row at a time.
void Signatures::signRows(Index d, const RowSet& rows) {
    const auto dependency = static_cast<std::size_t>(d);
    if (static_cast<std::uint64_t>(rows.size()) < splitAbove_) {
        rows.forEachWhile([&](Index row) {
            sign(d, row, nullptr, nullptr);
            return !sets_.hasFullRow();
        });
        return;
    }
    LOSSLESS_PROBE(probes_, signaturesSplit);
    if (problem_.left.length(dependency) == 2 && !splitsByClass(rows, problem_.left.begin(dependency)[0])) {
        signPairs(d, rows);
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
        if (sets_.hasFullRow()) return;
        for (std::size_t at = p, l = count; l-- > 0;) {
            partIds_[l] = partSteps_[l][at].first;
            at = static_cast<std::size_t>(partSteps_[l][at].second);
        }
        sign(d, parts[p]->first(), parts[p], partIds_.data());
    }
}

// A row, or a part of rows of one signature (row its first). known: the
// part's classes as the split found them, or null. One that is still alive
// still holds the part's rows, since classes move whole; one gone has the
// part's rows looked for again.
void Signatures::sign(Index d, Index row, const RowSet* part, const Index* known) {
    const auto dependency = static_cast<std::size_t>(d);
    ids_.clear();
    bool shared = false;
    const std::size_t count = problem_.left.length(dependency);
    if (known != nullptr &&
        std::all_of(known, known + count, [&](Index k) { return k < 0 || classes_.alive(k); })) {
        ids_.assign(known, known + count);
        shared = std::any_of(known, known + count, [](Index k) { return k >= 0; });
    } else {
        known = nullptr;
    }
    for (const Index* x = problem_.left.begin(dependency); x != problem_.left.end(dependency) && known == nullptr;
         ++x) {
        if (sets_.of(*x).contains(row)) {
            ids_.push_back(kDistinguishedClass);
            continue;
        }
        const Index k = classes_.classOf(row, *x);
        if (k < 0) return;  // its own symbol: it agrees with no other row
        shared = true;
        ids_.push_back(k);
    }
    if (!shared) return;  // "a" on every column: it joined the group
    std::size_t smallest = 0;
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] >= 0 && (ids_[smallest] < 0 || classes_.sizeOf(ids_[i]) < classes_.sizeOf(ids_[smallest])))
            smallest = i;
    if (static_cast<std::uint64_t>(classes_.sizeOf(ids_[smallest])) <= scanUpTo_) {
        signByClass(d, row, part, smallest);
        return;
    }
    const Index holder = table_.holderOrInsert(d, ids_.data(), ids_.size(), row);
    const bool met = holder >= 0 && holder != row && (part == nullptr || !part->contains(holder));
    if (met) LOSSLESS_PROBE(probes_, signaturesMet);
    const Lists& sameLeft = index_.sameLeft();
    for (const Index* u = sameLeft.begin(dependency); u != sameLeft.end(dependency) && !sets_.hasFullRow(); ++u) {
        const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
        const Index owner = index_.ownerOf(static_cast<std::size_t>(*u));
        // The part is one symbol, and then one with the holder's.
        if (part != nullptr && part->size() >= 2) equating_.equate(owner, *part, y);
        if (met && !sets_.hasFullRow() && !sameSymbol(holder, row, y)) equating_.equatePair(owner, holder, row, y);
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
// grows past that has its rows looked at again (ChangeLogs::noteGrowth), so
// that every row of a signature kept in the table has been looked up there.
void Signatures::signByClass(Index d, Index row, const RowSet* part, std::size_t smallest) {
    const auto dependency = static_cast<std::size_t>(d);
    const Index* left = problem_.left.begin(dependency);
    LOSSLESS_PROBE(probes_, signaturesScanned);
    sameRows_.clear();
    classes_.members(ids_[smallest]).forEach([&](Index other) {
        if (other == row || (part != nullptr && part->contains(other))) return;
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (i == smallest) continue;
            const bool same = ids_[i] < 0 ? sets_.of(left[i]).contains(other) : classes_.members(ids_[i]).contains(other);
            if (!same) return;
        }
        sameRows_.push_back(other);
    });
    const bool partAgrees = part != nullptr && part->size() >= 2;
    if (sameRows_.empty() && !partAgrees) return;  // a signature of its own: nothing to equate
    // Equating can change classes, so the rows are gathered first.
    const Lists& sameLeft = index_.sameLeft();
    for (const Index* u = sameLeft.begin(dependency); u != sameLeft.end(dependency) && !sets_.hasFullRow(); ++u) {
        const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
        const Index owner = index_.ownerOf(static_cast<std::size_t>(*u));
        if (partAgrees) equating_.equate(owner, *part, y);
        if (sameRows_.empty()) continue;
        // The row's set in y, asked for each other row: a load or a
        // short search, not a lookup of the other row's cell.
        const RowSet* same = symbolSet(row, y);
        for (const Index other : sameRows_) {
            if (sets_.hasFullRow() || (same != nullptr && same->contains(other))) continue;
            LOSSLESS_PROBE(probes_, signaturesMet);
            equating_.equatePair(owner, other, row, y);
            same = symbolSet(row, y);
        }
    }
}

// The rows sharing the cell's symbol: its "a" set or its class, or null for
// a symbol of its own.
const RowSet* Signatures::symbolSet(Index row, Index y) const {
    const RowSet& distinguished = sets_.of(y);
    if (distinguished.contains(row)) return &distinguished;
    const Index k = classes_.classOf(row, y);
    return k >= 0 ? &classes_.members(k) : nullptr;
}

// Whether two rows hold one symbol in column y already.
bool Signatures::sameSymbol(Index first, Index second, Index y) const {
    const RowSet* same = symbolSet(first, y);
    return same != nullptr && same->contains(second);
}

// A batch on a left side of two columns, split row by row: each row's two
// classes at once, the rows grouped by them, and each part signed in turn (a
// class it names that has gone since has its rows looked for again).
void Signatures::signPairs(Index d, const RowSet& rows) {
    LOSSLESS_PROBE(probes_, groupsByRow);
    const Index* left = problem_.left.begin(static_cast<std::size_t>(d));
    pairKeyed_.clear();
    batchRows_.clear();
    rows.forEach([&](Index row) { batchRows_.push_back(row); });
    const std::size_t rowCount = batchRows_.size();
    batchClasses_.resize(2 * rowCount);
    classes_.classesOf(batchRows_.data(), rowCount, left[0], sets_.of(left[0]), batchClasses_.data());
    classes_.classesOf(batchRows_.data(), rowCount, left[1], sets_.of(left[1]), batchClasses_.data() + rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) {
        const Index k[2] = {batchClasses_[r], batchClasses_[rowCount + r]};
        // kPrivate: its own symbol, it agrees with no other row; "a" on
        // both: it joined the group.
        if (k[0] == kPrivate || k[1] == kPrivate || (k[0] < 0 && k[1] < 0)) continue;
        pairKeyed_.emplace_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(k[0])) << 32 |
                                    static_cast<std::uint32_t>(k[1]),
                                batchRows_[r]);
    }
    // The rows grouped by their pair in a small table of twice the
    // batch's size, each part's rows chained in increasing order.
    const std::size_t count = pairKeyed_.size();
    pairTable_.reuse(2 * count + 1);
    pairNext_.assign(count, -1);
    pairHeads_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t pair = pairKeyed_[i].first;
        const auto found = pairTable_.findOrAdd(hashOf(pair), pair, PairSlot{static_cast<Index>(pairHeads_.size())});
        if (found.second) {
            pairHeads_.push_back(PairHead{pair, static_cast<Index>(i), static_cast<Index>(i)});
        } else {
            PairHead& head = pairHeads_[static_cast<std::size_t>(found.first->part)];
            pairNext_[static_cast<std::size_t>(head.last)] = static_cast<Index>(i);
            head.last = static_cast<Index>(i);
        }
    }
    for (const PairHead& head : pairHeads_) {
        if (sets_.hasFullRow()) return;
        const Index ids[2] = {static_cast<Index>(static_cast<std::uint32_t>(head.pair >> 32)),
                              static_cast<Index>(static_cast<std::uint32_t>(head.pair))};
        if (head.first == head.last) {
            sign(d, pairKeyed_[static_cast<std::size_t>(head.first)].second, nullptr, ids);
            continue;
        }
        pairRows_.clear();
        for (Index i = head.first; i >= 0; i = pairNext_[static_cast<std::size_t>(i)])
            pairRows_.push_back(pairKeyed_[static_cast<std::size_t>(i)].second);
        pairPart_.assign(pairRows_.data(), pairRows_.size(), space_);
        sign(d, pairRows_.front(), &pairPart_, ids);
    }
}

// Whether split goes through column x's classes for the group rather than
// its rows.
bool Signatures::splitsByClass(const RowSet& group, Index x) const {
    return group.dense() && classes_.passCost(x, space_.words) < static_cast<std::size_t>(group.size());
}

// Appends the parts of group that agree on column x as well, single rows
// included; rows holding their own symbol in x are left out. Class by
// class, a word of rows at a time, when the group is in bits and the
// column's classes cost less to go through than its rows. The class of
// each part ("a" as kDistinguishedClass) goes to partClasses_.
void Signatures::split(const RowSet& group, Index x, std::vector<const RowSet*>& parts, std::deque<RowSet>& pool,
                       std::size_t& used) {
    const RowSet& distinguished = sets_.of(x);
    auto take = [&]() -> RowSet& {
        if (used == pool.size()) pool.emplace_back();
        return pool[used++];
    };
    if (splitsByClass(group, x)) {
        LOSSLESS_PROBE(probes_, groupsByClass);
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
        classes_.forEachClass(x, [&](Index k) { part(classes_.members(k), k); });
        return;
    }
    // Each row's class in x, then one part per class.
    LOSSLESS_PROBE(probes_, groupsByRow);
    keyed_.clear();
    group.forEach([&](Index row) {
        if (distinguished.contains(row)) {
            keyed_.emplace_back(kDistinguishedClass, row);
        } else {
            const Index k = classes_.classOf(row, x);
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
