/*
 * Makes a group of rows that agree on a dependency's left side agree in a right column y as well.
 * If one of them holds "a" in y, that row is the witness and the group takes "a", together with
 * the classes its rows belong to. Otherwise the group ends up in one shared class. Changes are
 * passed on through the gains, joins and bulk queues and the change logs, and each equated row is
 * recorded when steps_ is set.
 */
#include "chase/fixpoint/equating.h"

#include <algorithm>

// A bulkGainRows of 0 selects words + 64 rows. With 100 words, so at most 6400 rows, the limit is
// 164, which a column can reach at most 39 times since no row gains "a" twice.
Equating::Equating(const Problem& problem, const RowSpace& space, StepLog* steps, const DependencyIndex& index,
                   DistinguishedSets& sets, SharedClasses& classes, ChangeLogs& logs,
                   ColumnQueue<PendingWord>& gains, ColumnQueue<Index>& joins, DependencyQueue& bulk,
                   std::uint64_t bulkGainRows, Probes* probes)
    : problem_(problem), space_(space), steps_(steps), index_(index), sets_(sets), classes_(classes), logs_(logs),
      gains_(gains), joins_(joins), bulk_(bulk), probes_(probes),
      bulkGainRows_(bulkGainRows ? bulkGainRows : static_cast<std::uint64_t>(space.words) + 64) {}

void Equating::equate(Index d, const RowSet& group, Index y) {
    const RowSet& target = sets_.of(y);
    const Index witness = RowSet::firstCommon(group, target);
    if (witness >= 0) {
        if (!RowSet::isSubset(group, target)) give(d, group, y, witness);
    } else {
        shareSymbol(d, group, y);
    }
}

// The pair is put in increasing order first: 9 and 4 become {4, 9}.
void Equating::equatePair(Index d, Index first, Index second, Index y) {
    const Index pair[2] = {std::min(first, second), std::max(first, second)};
    pair_.assign(pair, 2, space_);
    equate(d, pair_, y);
}

void Equating::equateEverywhere(Index d) {
    const auto dependency = static_cast<std::size_t>(d);
    const Index* x = problem_.left.begin(dependency);
    const Index* end = problem_.left.end(dependency);
    // The groups are collected before the first equate, which may create, merge or drop classes
    // and so must not run inside forEachClass.
    std::vector<const RowSet*>& groups = groups_;
    groups.clear();
    if (x == end) {
        LOSSLESS_PROBE(probes_, emptyLeftSides);
        groups.push_back(&sets_.allRows());
    } else if (x + 1 == end) {
        if (sets_.of(*x).size() >= 2) groups.push_back(&sets_.of(*x));
        classes_.forEachClass(*x, [&](Index k) { groups.push_back(&classes_.members(k)); });
    } else {
        const RowSet* group = sets_.groupOf(dependency);
        if (group->size() >= 2) {
            // groupOf answers in scratch that its next call takes over, so the group is copied.
            // The callback is empty because these rows gain nothing and must not be counted.
            firstGroup_.assign(nullptr, 0, space_);
            firstGroup_.unite(*group, space_, [](std::size_t, std::uint64_t) {});
            groups.push_back(&firstGroup_);
        }
    }
    for (const RowSet* group : groups)
        for (const Index* y = problem_.right.begin(dependency); y != problem_.right.end(dependency); ++y)
            equate(d, *group, *y);
}

void Equating::give(Index d, const RowSet& group, Index y, Index witness) {
    gainedRows_ = 0;
    giveRows(d, group, y, witness);
    // Rows gained by the thousand are passed on by looking at the
    // dependencies that name the column again, a word of rows at a time,
    // instead of row by row: a column gains that many at most 64 times.
    // The looks see all of the column, so what it had waiting goes too.
    if (gainedRows_ >= bulkGainRows_) {
        // Left sides of several columns still see each row: what they
        // keep is per row.
        std::vector<PendingWord>& waiting = gains_.items(y);
        logs_.noteChanged(y, waiting.data(), waiting.size());
        waiting.clear();
        LOSSLESS_PROBE(probes_, bulkGains);
        const auto c = static_cast<std::size_t>(y);
        // Left sides naming y may now agree on more rows; right sides naming it may have found a
        // witness for a group that had none.
        for (const Index* e = index_.byLeft().begin(c); e != index_.byLeft().end(c); ++e)
            if (!index_.isRepeat(static_cast<std::size_t>(*e))) bulk_.push(*e);
        for (const Index* e = index_.byRight().begin(c); e != index_.byRight().end(c); ++e)
            if (!index_.isRepeat(static_cast<std::size_t>(*e))) bulk_.push(*e);
    }
}

void Equating::giveRows(Index d, const RowSet& group, Index y, Index witness) {
    RowSet& target = sets_.of(y);
    auto gained = [&](std::size_t word, std::uint64_t bits) { counted(y, word, bits); };
    if (classes_.slot(y) < 0) {
        // No shared symbols here: each row lacking "a" holds its own.
        target.unite(group, space_, [&](std::size_t word, std::uint64_t bits) {
            counted(y, word, bits);
            if (steps_) RowSet::forEachIn(word, bits, [&](Index row) { steps_->add(d, witness, row, y); });
        });
        if (target.dense()) LOSSLESS_PROBE(probes_, denseSets);
        return;
    }
    // The difference is taken once, but target grows inside the loop. With group {1, 4, 9}, target
    // {1} and a class {4, 9, 12}, row 4 brings in the whole class, row 12 included, and row 9 is
    // then skipped without a step.
    RowSet::difference(group, target, rows_);
    privateRows_.clear();
    for (const Index row : rows_) {
        if (target.contains(row)) continue;  // came with a class just now
        if (steps_) steps_->add(d, witness, row, y);
        const Index k = classes_.classOf(row, y);
        if (k < 0) {
            privateRows_.push_back(row);
            continue;
        }
        // The members are read before drop gives the class up.
        target.unite(classes_.members(k), space_, gained);
        classes_.drop(k, kDistinguishedClass);
    }
    target.uniteRows(privateRows_.data(), privateRows_.size(), space_, gained);
    if (target.dense()) LOSSLESS_PROBE(probes_, denseSets);
}

// None of the rows holds "a" in y. The largest class among them takes the
// others.
void Equating::shareSymbol(Index d, const RowSet& group, Index y) {
    Index anchor = group.first();
    Index survivor = classes_.classOf(anchor, y);
    if (classes_.slot(y) >= 0) {
        // Only dense classes are tried as a larger survivor; others are met row by row below. The
        // anchor moves with the survivor, so that it is a row of both the group and that class.
        for (const Index k : classes_.denseOf(y)) {
            const RowSet& members = classes_.members(k);
            if (k == survivor || (survivor >= 0 && members.size() <= classes_.sizeOf(survivor))) continue;
            const Index common = RowSet::firstCommon(group, members);
            if (common >= 0) {
                survivor = k;
                anchor = common;
            }
        }
    }
    if (survivor >= 0) {
        const RowSet& members = classes_.members(survivor);
        if (RowSet::isSubset(group, members)) return;  // one symbol already
        RowSet::difference(group, members, rows_);
    } else {
        rows_.clear();
        group.forEach([&](Index row) { rows_.push_back(row); });
    }
    LOSSLESS_PROBE(probes_, sharedSymbols);
    privateRows_.clear();
    const bool joinsWait = index_.oneLeft().length(static_cast<std::size_t>(y)) > 0;
    // With no survivor yet, the first class met becomes it. For group {2, 5, 7} with 5 and 7 in
    // one class, row 2 waits as private, 5 supplies the survivor, 7 is skipped, and 2 is added at
    // the end.
    for (const Index row : rows_) {
        if (survivor >= 0 && classes_.members(survivor).contains(row)) continue;
        if (steps_ && row != anchor) steps_->add(d, anchor, row, y);
        if (row != anchor && joinsWait) {
            // Joins are stored flat, two entries each: the anchor, then the row.
            std::vector<Index>& joined = joins_.items(y);
            joined.push_back(anchor);
            joined.push_back(row);
            joins_.queue(y);
        }
        const Index k = classes_.classOf(row, y);
        if (k < 0) privateRows_.push_back(row);
        else survivor = survivor >= 0 ? mergeClasses(survivor, k) : k;
    }
    if (privateRows_.empty()) return;
    if (survivor < 0) survivor = classes_.newClass(y, privateRows_.front());
    logs_.noteChangedRows(y, privateRows_.data(), privateRows_.size());
    logs_.noteShared(y, privateRows_.data(), privateRows_.size());
    const SharedClass& shared = classes_[survivor];
    // Noted before addRows, because the new size is worked out from the members the class has so
    // far.
    logs_.noteGrowth(shared, shared.members.size() + static_cast<Index>(privateRows_.size()));
    classes_.addRows(survivor, privateRows_.data(), privateRows_.size());
}

// Either class may survive, so callers must go on with the returned one. Merging 3 rows into 40
// logs the 3 as changed and notes a growth to 43.
Index Equating::mergeClasses(Index a, Index b) {
    return classes_.merge(a, b, [&](const SharedClass& into, const SharedClass& from) {
        // The rows of the smaller class change their class.
        logs_.noteChangedSet(from.column, from.members);
        logs_.noteGrowth(into, into.members.size() + from.members.size());
    });
}
