/*
 * Carries a change in one column over to the right columns of the dependencies whose left side is
 * that column alone. Both entry points walk from the column to its left-side groups, then to each
 * group's entries in the right-side list, and hand the rows to Equating, which does the writing.
 * The two share a round counter that lets a right column through once per set of rows, so a new
 * set needs newRound() first. The walks stop once some row is full.
 */
#include "chase/fixpoint/one_column_joins.h"

#include <algorithm>

OneColumnJoins::OneColumnJoins(const Problem& problem, const RowSpace& space, DependencyIndex& index,
                               const DistinguishedSets& sets, const SharedClasses& classes, Equating& equating,
                               Probes* probes)
    : problem_(problem), space_(space), index_(index), sets_(sets), classes_(classes), equating_(equating),
      probes_(probes), roundOf_(static_cast<std::size_t>(problem.columns), 0) {
    // Read before any gain is passed on; a negative entry marks a column whose anchor passOnGains
    // has still to choose.
    anchor_.reserve(static_cast<std::size_t>(problem.columns));
    for (const RowSet& set : sets.all()) anchor_.push_back(set.first());
}

void OneColumnJoins::passOnGains(Index column, const std::vector<Index>& rows) {
    const auto c = static_cast<std::size_t>(column);
    // Once chosen, the anchor stays, which ties separate batches together: gains 3, 5 and later 2,
    // 9 give the pairs (3,5), then (3,2) and (3,9), so all four rows meet through 3.
    if (anchor_[c] < 0) anchor_[c] = rows.front();
    const Index anchor = anchor_[c];
    bool gathered = false;
    newRound();
    const Lists& oneLeft = index_.oneLeft();
    const Lists& sameLeft = index_.sameLeft();
    for (const Index* first = oneLeft.begin(c); first != oneLeft.end(c) && !sets_.hasFullRow(); ++first) {
        const auto group = static_cast<std::size_t>(*first);
        for (const Index* u = sameLeft.begin(group); u != sameLeft.end(group) && !sets_.hasFullRow(); ++u) {
            const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
            const Index owner = index_.ownerOf(static_cast<std::size_t>(*u));
            if (!firstInRound(y)) continue;
            const RowSet& target = sets_.of(y);
            // The set can be given whole only if the anchor already holds "a" in y, as the
            // witness, and y has no shared classes to be taken along.
            if (classes_.slot(y) < 0 && target.contains(anchor)) {
                LOSSLESS_PROBE(probes_, wordsPassedOn);
                if (!gathered) {
                    // Built at most once per call, and only if some right column takes this path.
                    delta_.assign(rows.data(), rows.size(), space_);
                    gathered = true;
                }
                if (RowSet::isSubset(delta_, target)) continue;
                // Steps are logged one a row, as giving "a" logs them.
                equating_.giveRows(owner, delta_, y, anchor);
                continue;
            }
            for (const Index row : rows) {
                // The anchor is among the rows when this very batch supplied it.
                if (row == anchor) continue;
                LOSSLESS_PROBE(probes_, pairsPassedOn);
                equating_.equatePair(owner, anchor, row, y);
                if (sets_.hasFullRow()) return;
            }
        }
    }
}

void OneColumnJoins::passOnJoins(Index column, std::vector<Index>& rows) {
    const auto c = static_cast<std::size_t>(column);
    const Lists& oneLeft = index_.oneLeft();
    // The pair needs neither sorting nor a class lookup.
    if (rows.size() == 2) {  // one join: its two rows are one class
        newRound();
        for (const Index* d = oneLeft.begin(c); d != oneLeft.end(c) && !sets_.hasFullRow(); ++d)
            equateOnRight(*d, rows[0], rows[1]);
        return;
    }
    std::sort(rows.begin(), rows.end());
    // A row is listed once per join it took part in: joins (1,4) and (4,7) arrive as 1, 4, 4, 7
    // and leave as 1, 4, 7.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    keyed_.clear();
    // Classes are read now, not as they were when the joins were queued, so chained joins fall
    // into one group. The "a" set is asked first.
    for (const Index row : rows)
        keyed_.emplace_back(sets_.of(column).contains(row) ? kDistinguishedClass : classes_.classOf(row, column), row);
    std::sort(keyed_.begin(), keyed_.end());
    const Lists& sameLeft = index_.sameLeft();
    std::vector<Index> members;
    for (std::size_t from = 0; from < keyed_.size() && !sets_.hasFullRow();) {
        std::size_t to = from + 1;
        while (to < keyed_.size() && keyed_[to].first == keyed_[from].first) ++to;
        if (to - from >= 2) {
            members.clear();
            for (std::size_t i = from; i < to; ++i) members.push_back(keyed_[i].second);
            joined_.assign(members.data(), members.size(), space_);
            // Each group is a different set of rows, so right columns done for the previous group
            // must open again.
            newRound();
            for (const Index* first = oneLeft.begin(c); first != oneLeft.end(c) && !sets_.hasFullRow(); ++first) {
                LOSSLESS_PROBE(probes_, pairsPassedOn);
                const auto group = static_cast<std::size_t>(*first);
                for (const Index* u = sameLeft.begin(group); u != sameLeft.end(group) && !sets_.hasFullRow(); ++u) {
                    const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
                    if (firstInRound(y)) equating_.equate(index_.ownerOf(static_cast<std::size_t>(*u)), joined_, y);
                }
            }
        }
        from = to;
    }
}

// Relies on the round its caller opened, which spans all the left sides tried for this pair.
void OneColumnJoins::equateOnRight(Index d, Index first, Index second) {
    LOSSLESS_PROBE(probes_, pairsPassedOn);
    const auto group = static_cast<std::size_t>(d);
    const Lists& sameLeft = index_.sameLeft();
    for (const Index* u = sameLeft.begin(group); u != sameLeft.end(group) && !sets_.hasFullRow(); ++u) {
        const Index y = problem_.right.items[static_cast<std::size_t>(*u)];
        if (!firstInRound(y)) continue;
        equating_.equatePair(index_.ownerOf(static_cast<std::size_t>(*u)), first, second, y);
    }
}

void OneColumnJoins::newRound() {
    // When the 32-bit counter wraps, old marks could equal new round numbers, so they are cleared;
    // 0 stays reserved for "not seen yet".
    if (++round_ == 0) {
        std::fill(roundOf_.begin(), roundOf_.end(), 0);
        round_ = 1;
    }
}

// Asking also marks y, so a second call in the same round returns false.
bool OneColumnJoins::firstInRound(Index y) {
    std::uint32_t& seen = roundOf_[static_cast<std::size_t>(y)];
    if (seen == round_) {
        LOSSLESS_PROBE(probes_, rightRepeated);
        return false;
    }
    seen = round_;
    return true;
}
