/*
 * Keeps, for each unit, a row of the dependency's group that holds "a" in the unit's right column,
 * and has Equating give that column to the group's other rows. activateMarked goes over the
 * dependencies once at the start; afterwards passOnRows takes rows that gained "a" in a right
 * column, and joinGroup takes rows newly complete on a left side. The paths meet in witness_: a
 * unit that has a witness is not activated again by any of them. Once sets_ reports a full row,
 * activateMarked, passOn and joinGroup stop and leave the remaining units as they are.
 */
#include "chase/fixpoint/spreading.h"

#include <algorithm>

Spreading::Spreading(const Problem& problem, const RowSpace& space, DependencyIndex& index,
                     DistinguishedSets& sets, Equating& equating, Probes* probes)
    : problem_(problem), space_(space), index_(index), sets_(sets), equating_(equating), probes_(probes),
      witness_(problem.right.items.size(), -1), waitingUnits_(index.takeUnitsOnRight()),
      groupHolder_(problem.dependencies(), -1) {
    const std::size_t columns = waitingUnits_.size();
    // Every unit of a column waits at first, so the count starts at the list's whole length;
    // passOn then lowers it.
    waitingCount_.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) waitingCount_[c] = static_cast<std::uint32_t>(waitingUnits_.length(c));
}

void Spreading::activateMarked() {
    for (std::size_t d = 0; d < problem_.dependencies() && !sets_.hasFullRow(); ++d) {
        if (index_.isRepeat(d)) continue;
        const RowSet* group = sets_.groupOf(d);
        if (problem_.left.length(d) >= 2) groupHolder_[d] = group->first();
        spread(static_cast<Index>(d), group);
    }
}

void Spreading::spread(Index d) { spread(d, sets_.groupOf(static_cast<std::size_t>(d))); }

// The same with d's group as it is now.
void Spreading::spread(Index d, const RowSet* group) {
    const auto dependency = static_cast<std::size_t>(d);
    if (group == nullptr || group->empty()) return;
    for (std::size_t u = problem_.right.start[dependency]; u < problem_.right.start[dependency + 1]; ++u) {
        if (witness_[u] >= 0) continue;
        const Index y = problem_.right.items[u];
        const RowSet& target = sets_.of(y);
        const Index witness = RowSet::firstCommon(*group, target);
        if (witness < 0) continue;
        witness_[u] = witness;
        // Giving y changes no left column: the group stays as it is.
        if (group->size() >= 2 && !RowSet::isSubset(*group, target)) equating_.give(d, *group, y, witness);
    }
}

bool Spreading::inGroup(std::size_t dependency, Index row) const {
    for (const Index* x = problem_.left.begin(dependency); x != problem_.left.end(dependency); ++x)
        if (!sets_.of(*x).contains(row)) return false;
    return true;
}

void Spreading::passOnRows(Index column, const std::vector<Index>& rows) {
    if (waitingCount_[static_cast<std::size_t>(column)] == 0) return;
    for (const Index row : rows) {
        if (sets_.hasFullRow()) return;
        passOn(row, column);
    }
}

// Only the column's units still inactive are looked at: each one that is
// active now leaves the list for good, so once all are, a row's new "a"
// there costs nothing more.
void Spreading::passOn(Index row, Index column) {
    const auto c = static_cast<std::size_t>(column);
    Index* units = waitingUnits_.items.data() + waitingUnits_.start[c];
    std::uint32_t& count = waitingCount_[c];
    // A unit that leaves is overwritten by the last waiting one, and i stays put so that the moved
    // unit is looked at next. With units 4, 7, 9 and count 3, dropping 4 leaves 9, 7 and count 2,
    // and 9 is tested at i = 0.
    for (std::uint32_t i = 0; i < count && !sets_.hasFullRow();) {
        const auto u = static_cast<std::size_t>(units[i]);
        if (witness_[u] < 0) {
            const Index d = index_.dependencyOf(u);
            if (!inGroup(static_cast<std::size_t>(d), row)) {
                ++i;
                continue;
            }
            LOSSLESS_PROBE(probes_, unitsActivated);
            activate(d, u, row);
        }
        units[i] = units[--count];
    }
}

// The witness must lie in d's group and already hold "a" in the unit's column. It is recorded
// before give runs, so a later look finds the unit active. A group of one row is the witness
// itself, and a group inside the column's set has nothing to gain, so neither calls give.
void Spreading::activate(Index d, std::size_t unit, Index witness) {
    witness_[unit] = witness;
    const RowSet* group = sets_.groupOf(static_cast<std::size_t>(d));
    const Index y = problem_.right.items[unit];
    if (group->size() >= 2 && !RowSet::isSubset(*group, sets_.of(y))) equating_.give(d, *group, y, witness);
}

// rows must not be empty when the group has no holder yet, since its first row becomes the holder.
// The units walked may belong to other dependencies, hence the owner passed on with each.
void Spreading::joinGroup(Index d, const RowSet& rows) {
    const auto dependency = static_cast<std::size_t>(d);
    Index& holder = groupHolder_[dependency];
    if (holder < 0) holder = rows.first();
    bool withHolder = false;
    const Lists& sameLeft = index_.sameLeft();
    for (const Index* unit = sameLeft.begin(dependency); unit != sameLeft.end(dependency) && !sets_.hasFullRow();
         ++unit) {
        const auto u = static_cast<std::size_t>(*unit);
        const Index y = problem_.right.items[u];
        const Index owner = index_.ownerOf(u);
        const RowSet& target = sets_.of(y);
        if (witness_[u] >= 0) {
            if (RowSet::isSubset(rows, target)) continue;
            LOSSLESS_PROBE(probes_, rowsPassedOn);
            equating_.give(owner, rows, y, witness_[u]);
            continue;
        }
        const Index witness = RowSet::firstCommon(rows, target);
        if (witness >= 0) {
            LOSSLESS_PROBE(probes_, unitsActivated);
            activate(owner, u, witness);
            continue;
        }
        // Built at most once per call, and only when some unit has no witness. The holder ties the
        // new rows to those already in the group; it goes in at its sorted place and not twice:
        // rows 2, 5, 9 with holder 7 give 2, 5, 7, 9, with holder 5 they stay as they are.
        if (!withHolder) {
            withHolder_.clear();
            rows.forEach([&](Index row) { withHolder_.push_back(row); });
            const auto place = std::lower_bound(withHolder_.begin(), withHolder_.end(), holder);
            if (place == withHolder_.end() || *place != holder) withHolder_.insert(place, holder);
            groupShared_.assign(withHolder_.data(), withHolder_.size(), space_);
            withHolder = true;
        }
        if (groupShared_.size() >= 2) equating_.equate(owner, groupShared_, y);
    }
}
